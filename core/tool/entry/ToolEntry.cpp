// The part of the tool that reads the keyring, loaded by the executable only when an invocation
// needs it, so that completion scripts and the help start as fast as a plain program.
#include "core/platform/AppHandOff.h"
#include "core/tool/entry/ToolSetup.h"

using namespace orrindel;

extern "C" __attribute__((visibility("default"))) int orrindel_kelto_main(int argc, char** argv,
                                                                          unsigned closedAtStart) {
    return withTool(argc, argv, closedAtStart, [](ToolContext tool) {
        auto& environment = tool.kelto.environment;
        AppHandOff handOff{.socketFolder = tool.temporaryFolder,
                           .namespaceName = handOffNamespace(environment),
                           .executable = ownExecutable(),
                           .environment = environment};
        tool.kelto.openImport = [handOff](const ImportRequest& request) {
            return handOff.deliver(request.url());
        };
        tool.kelto.openExport = [handOff](const ExportRequest& request) {
            return handOff.deliver(request.url());
        };
        return tool.kelto.run(tool.arguments);
    });
}
