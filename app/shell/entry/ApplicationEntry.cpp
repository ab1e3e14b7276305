// The desktop application, loaded by the executable when it is not started as the tool.
#include "app/shell/views/ApplicationMain.h"
#include "core/tool/WriteAll.h"

#include <exception>
#include <string>

extern "C" __attribute__((visibility("default"))) int orrindel_application_main(int argc,
                                                                                char** argv) {
    try {
        return orrindel::runApplicationProcess(argc, argv);
    } catch (const std::exception& error) {
        orrindel::writeAll(2, "orrindel: " + std::string(error.what()) + "\n");
        return 1;
    }
}
