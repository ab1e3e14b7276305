#include "core/tool/Usage.h"

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::fwrite(orrindel::keltoUsage.data(), 1, orrindel::keltoUsage.size(), stdout);
    return 0;
}
