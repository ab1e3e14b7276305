// The part of the tool that reads the keyring, loaded by the executable only when an invocation
// needs it, so that completion scripts and the help start as fast as a plain program.
#include "core/platform/AppHandOff.h"
#include "core/platform/PrivateFolder.h"
#include "core/store/KeychainStore.h"
#include "core/tool/Kelto.h"
#include "core/tool/WriteAll.h"

#include <cerrno>
#include <csignal>
#include <string_view>
#include <unistd.h>

extern char** environ;

namespace {

using namespace orrindel;

int runWithKeyring(int argc, char** argv, unsigned closedAtStart) {
    // Read before the keyring libraries start: GIO ignores SIGPIPE in the whole process.
    struct sigaction pipeAtStart {};
    sigaction(SIGPIPE, nullptr, &pipeAtStart);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    Environment environment = environmentFrom(environ);
    auto store = KeychainStore::make(environment);
    std::string temporary = runtimeFolder(environment).string();
    Kelto kelto(
        *store, environment, FileMaterializer(temporary),
        [](std::string_view text) { writeAll(1, text); },
        [](std::string_view text) { writeAll(2, text); });
    // A closed output stays closed for the masking decision, though /dev/null holds its number.
    kelto.outputFDs = {(closedAtStart & 2u) ? -1 : 1, (closedAtStart & 4u) ? -1 : 2};
    kelto.pipeIgnoredAtStart =
        pipeAtStart.sa_handler == SIG_IGN && (pipeAtStart.sa_flags & SA_SIGINFO) == 0;
    AppHandOff handOff{.socketFolder = temporary,
                       .namespaceName = handOffNamespace(environment),
                       .executable = ownExecutable(),
                       .environment = environment};
    kelto.openImport = [handOff](const ImportRequest& request) {
        return handOff.send(request.url());
    };
    kelto.openExport = [handOff](const ExportRequest& request) {
        return handOff.send(request.url());
    };
    return kelto.run(arguments);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int orrindel_kelto_main(int argc, char** argv,
                                                                          unsigned closedAtStart) {
    // The tool reports its own failures; these are the ones of setting it up.
    try {
        return runWithKeyring(argc, argv, closedAtStart);
    } catch (const StoreError& error) {
        auto failure = error.kind() == StoreError::Case::unavailable
                           ? Kelto::keyringUnavailable(error.text())
                           : Kelto::Failure{error.message(), 1};
        writeAll(2, "kelto: " + failure.message + "\n");
        return failure.exitCode;
    } catch (const std::exception& error) {
        writeAll(2, "kelto: " + std::string(error.what()) + "\n");
        return 1;
    }
}
