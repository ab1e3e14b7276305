// The run library: `kelto <project> <command>` and nothing else. It links only what a run needs
// (the keyring through sd-bus, no ICU, OpenSSL or GLib), so a run starts little more than the
// keyring's own client would; Unicode work loads ICU on demand.
#include "core/tool/KeltoParser.h"
#include "core/tool/entry/ToolSetup.h"

using namespace orrindel;

extern "C" __attribute__((visibility("default"))) int
orrindel_kelto_run_main(int argc, char** argv, unsigned closedAtStart) {
    return withTool(argc, argv, closedAtStart, [](ToolContext tool) {
        return tool.kelto.reportingErrors([&] {
            auto invocation = KeltoParser::parse(tool.arguments);
            return tool.kelto.runCommand(std::get<invocation::Run>(invocation));
        });
    });
}
