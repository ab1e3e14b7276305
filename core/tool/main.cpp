// The one executable. Started as `kelto` it is the command-line tool; it links nothing beyond the
// C++ runtime, and loads the part that reads the keyring only for invocations that need it. Under
// any other name it loads the desktop application, so the tool never pulls in Qt.
#include "core/tool/CheckedOutput.h"
#include "core/tool/KeltoParser.h"
#include "core/tool/ProgramName.h"
#include "core/tool/Report.h"
#include "core/tool/RunSignals.h"
#include "core/tool/ShellCompletion.h"
#include "core/tool/WriteAll.h"
#include "core/tool/entry/LibraryBeside.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using namespace orrindel;

// A run reads the terminal signals from a signalfd, which only works while they are blocked in
// every thread; threads inherit the mask, so block them before any library can start one.
void blockRunSignals() {
    sigset_t set = runSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// A parent that ignored SIGCHLD passed that on, and then the kernel reaps the command itself, so
// its status is lost; the command's status is what the tool ends with.
void reapOwnChildren() {
    struct sigaction current {};
    if (sigaction(SIGCHLD, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        sigaction(SIGCHLD, &standard, nullptr);
    }
}

// Standard descriptors closed at start, as one bit each (1 << number). Each closed one is held on
// /dev/null so that none of the tool's own descriptors (the keyring's socket, the signal queue)
// takes its number and receives the listing or the notices; the stand-in is closed again at exec,
// so the command starts with the descriptor closed as before.
unsigned holdClosedStandardDescriptors() {
    unsigned closed = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closed |= 1u << fd;
        int held = open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
        if (held >= 0 && held != fd) {
            dup3(held, fd, O_CLOEXEC);
            close(held);
        }
    }
    return closed;
}

// The entry point `symbol` of the library beside the executable, or null after saying why; `who`
// starts the message.
void* entryBeside(const char* file, const char* symbol, std::string_view who,
                  std::string_view what) {
    std::string path = libraryBeside(file);
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        writeAll(2, std::string(who) + ": can't load " + path + " (" + dlerror() + ")\n");
        return nullptr;
    }
    void* entry = dlsym(library, symbol);
    if (!entry)
        writeAll(2, std::string(who) + ": " + path + " isn't " + std::string(what) + "\n");
    return entry;
}

// A run loads the lean library that only reads the keyring and starts the command; the other
// commands load the whole tool.
int runToolWithKeyring(int argc, char** argv, unsigned closedAtStart, bool run) {
    void* entry = run ? entryBeside("liborrindel_kelto_run.so", "orrindel_kelto_run_main", "kelto",
                                    "the tool's run library")
                      : entryBeside("liborrindel_kelto.so", "orrindel_kelto_main", "kelto",
                                    "the tool's library");
    if (!entry)
        return 1;
    return reinterpret_cast<int (*)(int, char**, unsigned)>(entry)(argc, argv, closedAtStart);
}

int runApplication(int argc, char** argv) {
    void* entry = entryBeside("liborrindel_application.so", "orrindel_application_main", "orrindel",
                              "the application's library");
    if (!entry)
        return 1;
    return reinterpret_cast<int (*)(int, char**)>(entry)(argc, argv);
}

int runTool(int argc, char** argv, unsigned closedAtStart) {
    KeltoInvocation invocation;
    try {
        invocation = KeltoParser::parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const KeltoError& error) {
        writeAll(2, reportText(error));
        return error.exitCode;
    }
    if (std::holds_alternative<invocation::Help>(invocation)) {
        CheckedOutput out = CheckedOutput::standardOutput(closedAtStart);
        out.write(keltoUsage);
        return out.finish(0);
    }
    if (auto* completion = std::get_if<invocation::Completion>(&invocation)) {
        CheckedOutput out = CheckedOutput::standardOutput(closedAtStart);
        out.write(ShellCompletion::script(completion->shell));
        return out.finish(0);
    }
    bool run = std::holds_alternative<invocation::Run>(invocation);
    if (run) {
        blockRunSignals();
        reapOwnChildren();
    }
    return runToolWithKeyring(argc, argv, closedAtStart, run);
}

} // namespace

int main(int argc, char** argv) {
    unsigned closedAtStart = holdClosedStandardDescriptors();
    if (startsTheTool(argc > 0 ? argv[0] : ""))
        return runTool(argc, argv, closedAtStart);
    return runApplication(argc, argv);
}
