#include "core/platform/AppHandOff.h"
#include "core/platform/PrivateFolder.h"
#include "core/store/KeychainStore.h"
#include "core/tool/Kelto.h"
#include "core/tool/KeltoParser.h"
#include "core/tool/SignalCapture.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <string_view>
#include <unistd.h>

extern char** environ;

namespace {

using namespace orrindel;

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// A run reads the terminal signals from a signalfd, which only works while they are blocked in
// every thread; threads inherit the mask, so block them before anything can start one.
void blockSignalsForRun(const std::vector<std::string>& arguments) {
    try {
        if (!std::holds_alternative<invocation::Run>(KeltoParser::parse(arguments)))
            return;
    } catch (const KeltoError&) {
        return;
    }
    sigset_t set;
    sigemptyset(&set);
    for (int signal : SignalCapture::watched)
        sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int runTool(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    blockSignalsForRun(arguments);
    Environment environment = environmentFrom(environ);
    auto store = KeychainStore::make(environment);
    std::string temporary = runtimeFolder(environment).string();
    Kelto kelto(
        *store, environment, FileMaterializer(temporary),
        [](std::string_view text) { writeAll(1, text); },
        [](std::string_view text) { writeAll(2, text); });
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

int main(int argc, char** argv) {
    std::string_view name = argc > 0 ? argv[0] : "";
    if (auto slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (name == "kelto")
        return runTool(argc, argv);
    writeAll(2, "orrindel: the application isn't part of this build; run it as kelto.\n");
    return 1;
}
