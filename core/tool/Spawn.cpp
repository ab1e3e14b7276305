/*
 * Starts a command as a child process, passes the tool's captured signals on to it and turns its
 * end into an exit status. runDirect ties the steps together: it honours a signal already pending,
 * spawns, then waits on SignalCapture's queue for signals and the child's exit before reaping it.
 * Whether the tool is in the foreground is asked once and given to both spawnCommand and
 * forwardSignal, since the first picks the process group that the second aims at.
 */
#include "core/tool/Spawn.h"

#include "core/platform/ProcessSpawn.h"

#include "core/tool/KeltoError.h"
#include "core/tool/SignalCapture.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace orrindel {
namespace {

KeltoError lostTrack(const std::string& word, int error) {
    return KeltoError("lost track of " + word + ": " + std::strerror(error), 1);
}

std::string nameList(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& name : names)
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

// The kernel refuses an environment entry ("name=value" and its NUL) longer than 32 pages, however
// much room the whole environment has; "Argument list too long" alone would not say which.
std::optional<std::string> oversizedVariables(const Environment& environment) {
    const std::size_t limit = entrySizeLimit();
    std::vector<std::string> names;
    for (const auto& [name, value] : environment) {
        if (uncarried(name, value) == Uncarried::tooLarge)
            names.push_back(name);
    }
    if (names.empty())
        return std::nullopt;
    std::string list = nameList(names);
    // A limit of 131072 bytes is reported as 128 KiB.
    return std::string(names.size() == 1 ? "the variable " + list + " is"
                                         : "the variables " + list + " are") +
           " too large for the environment (the kernel takes at most " +
           std::to_string(limit / 1024) + " KiB for one variable)";
}

// A value reaches the command as a C string: everything from a NUL byte on would be cut off
// without a word.
std::optional<std::string> variablesWithNul(const Environment& environment) {
    std::vector<std::string> names;
    for (const auto& [name, value] : environment) {
        if (uncarried(name, value) == Uncarried::nulByte)
            names.push_back(name);
    }
    if (names.empty())
        return std::nullopt;
    return std::string(names.size() == 1
                           ? "the variable " + names.front() + " holds a NUL byte, which"
                           : "the variables " + nameList(names) + " hold NUL bytes, which") +
           " an environment variable can't carry (make it a file secret in Orrindel)";
}

// Gives -1 with errno set when the kernel refuses. The child must not have been reaped yet, else
// its number could belong to another process.
int pidfdOpen(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

} // namespace

// `foreground` must be the value the child was spawned with: the negative number addresses a group
// that the child leads, and a child started in the foreground leads none.
void forwardSignal(const ReceivedSignal& signal, pid_t child, bool foreground) {
    if (!foreground) {
        kill(-child, signal.number);
        return;
    }
    bool fromTerminal =
        (signal.number == SIGINT || signal.number == SIGQUIT) && !signal.sentByProcess;
    if (!fromTerminal)
        kill(child, signal.number);
}

bool runsInForeground() {
    // /dev/tty reaches the controlling terminal even when the standard streams are redirected;
    // without such a terminal the open fails and the answer is false.
    int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (tty < 0)
        return false;
    termios attributes{};
    // With ISIG clear, Ctrl-C is an ordinary byte and signals nobody, so being in the foreground
    // group isn't enough.
    bool result = tcgetpgrp(tty) == getpgrp() && tcgetattr(tty, &attributes) == 0 &&
                  (attributes.c_lflag & ISIG) != 0;
    close(tty);
    return result;
}

// `arguments` must not be empty, as its first entry names the command in the messages.
pid_t spawnCommand(const std::string& path, const std::vector<std::string>& arguments,
                   const Environment& environment, bool foreground,
                   const posix_spawn_file_actions_t* fileActions, bool defaultPipeSignal) {
    // Checked before spawning, because the shortened value would be passed on without an error.
    if (auto refused = variablesWithNul(environment))
        throw KeltoError("can't start " + arguments.front() + ": " + *refused, 126);
    SpawnSettings settings;
    // An ignored disposition survives exec, so these signals are named to make the child start
    // with the default.
    sigemptyset(&settings.defaultSignals);
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP})
        sigaddset(&settings.defaultSignals, signal);
    if (defaultPipeSignal)
        sigaddset(&settings.defaultSignals, SIGPIPE);
    settings.group = foreground ? SpawnSettings::Group::inherit : SpawnSettings::Group::newGroup;
    settings.fileActions = fileActions;
    auto spawned = spawnProcess(path, arguments, environment, settings);
    // E2BIG covers one oversized variable as well as too large a total. The first is looked for so
    // that the message can name it; the second gets its own type so that a caller can catch it
    // apart.
    if (spawned.error == E2BIG) {
        if (auto reason = oversizedVariables(environment))
            throw KeltoError("can't start " + arguments.front() + ": " + *reason, 126);
        throw TooLargeToStart("can't start " + arguments.front() + ": " + std::strerror(E2BIG),
                              126);
    }
    if (spawned.error != 0)
        throw KeltoError("can't start " + arguments.front() + ": " + std::strerror(spawned.error),
                         126);
    return spawned.pid;
}

// Blocks until the child ends and reaps it, so the number must not be signalled or waited for
// afterwards. An interrupted wait starts again.
int waitForExit(pid_t pid, const std::string& commandWord) {
    int status = 0;
    while (true) {
        pid_t result = waitpid(pid, &status, 0);
        if (result == pid)
            return status;
        if (result < 0 && errno == EINTR)
            continue;
        throw lostTrack(commandWord, result < 0 ? errno : ECHILD);
    }
}

// A child ended by SIGTERM (15) gives 143. The waits here don't ask for stopped children, so the
// status is either an exit or a signal.
int exitStatus(int waitStatus) {
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return WEXITSTATUS(waitStatus);
}

int runDirect(const std::string& path, const std::vector<std::string>& arguments,
              const Environment& environment, SignalCapture& signals, bool defaultPipeSignal) {
    // A SIGINT (2) from before the start gives 130.
    if (auto signal = signals.pendingSignal())
        return 128 + signal->number;
    bool foreground = runsInForeground();
    pid_t child =
        spawnCommand(path, arguments, environment, foreground, nullptr, defaultPipeSignal);
    const std::string& word = arguments.front();

    int pidfd = pidfdOpen(child);
    // Without a watched pidfd the child's exit can't wake the loop, so it asks waitpid at least
    // every 100 ms or so instead.
    bool polling = pidfd < 0;
    if (pidfd >= 0) {
        epoll_event event{.events = EPOLLIN, .data = {.fd = pidfd}};
        if (epoll_ctl(signals.queue(), EPOLL_CTL_ADD, pidfd, &event) != 0)
            polling = true;
    }
    // Runs on thrown errors too. The queue belongs to `signals` and outlives this call, so the
    // pidfd is taken off it before being closed.
    struct PidfdCloser {
        int fd;
        int queue;
        ~PidfdCloser() {
            if (fd >= 0) {
                epoll_ctl(queue, EPOLL_CTL_DEL, fd, nullptr);
                close(fd);
            }
        }
    } closer{pidfd, signals.queue()};

    while (true) {
        epoll_event event{};
        int n = epoll_wait(signals.queue(), &event, 1, polling ? 100 : -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The failed epoll_wait didn't wait, so this sleep keeps the loop from spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            polling = true;
        } else if (n == 1 && event.data.fd == signals.signalDescriptor()) {
            while (auto signal = signals.pendingSignal())
                forwardSignal(*signal, child, foreground);
        } else if (n == 1 && event.data.fd == pidfd) {
            // A pidfd becomes readable when the child has ended, so waitForExit below finds it
            // ready to be reaped.
            break;
        }
        if (polling) {
            int status = 0;
            pid_t result = waitpid(child, &status, WNOHANG);
            if (result == child)
                return exitStatus(status);
            if (result < 0 && errno != EINTR)
                throw lostTrack(word, errno);
        }
    }
    return exitStatus(waitForExit(child, word));
}

} // namespace orrindel
