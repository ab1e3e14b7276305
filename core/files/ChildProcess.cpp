/*
 * Runs one program as the leader of its own session and gathers its standard output through a
 * non-blocking pipe. The constructor spawns it and keeps the pid, a process descriptor and the
 * read end; the waiting methods then alternate between poll and draining the pipe until the child
 * is reaped, the pipe closes or the deadline passes. Once reaped_ is set, waitpid is not called
 * again. Signals go to the negative pid, so they reach the whole group.
 */
#include "core/files/ChildProcess.h"

#include "core/platform/ProcessSpawn.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orrindel {
namespace {

// Milliseconds until the deadline, rounded up so a wait never ends early.
int millisecondsUntil(ChildProcess::Clock::time_point deadline) {
    auto left =
        std::chrono::duration<double, std::milli>(deadline - ChildProcess::Clock::now()).count();
    if (left <= 0)
        return 0;
    // Rounding up turns 0.2 ms into 1, so callers can take 0 to mean the deadline has passed. The
    // cap keeps a distant deadline within the range of int.
    return static_cast<int>(std::min(std::ceil(left), 1e9));
}

struct FileActions {
    posix_spawn_file_actions_t value;
    FileActions() { ::posix_spawn_file_actions_init(&value); }
    ~FileActions() { ::posix_spawn_file_actions_destroy(&value); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};

} // namespace

ChildProcess::ChildProcess(const std::string& executable, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment, int output) {
    UniqueFd readEnd;
    // Closes when the constructor returns: while the parent held a write end, the pipe would never
    // report end of file.
    UniqueFd writeEnd;
    if (output < 0) {
        int ends[2];
        // Close-on-exec keeps both ends out of the child, while the copy that dup2 makes on its
        // standard output lacks the flag and stays open.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        readEnd.reset(ends[0]);
        writeEnd.reset(ends[1]);
        // readAvailable reads until the pipe is empty, which on a blocking descriptor would hang.
        if (::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK) != 0)
            return;
        output = writeEnd.get();
    }

    FileActions actions;
    ::posix_spawn_file_actions_addopen(&actions.value, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions.value, output, STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions.value, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Whatever this process blocks or ignores, the child can be asked to terminate.
    SpawnSettings settings;
    sigfillset(&settings.defaultSignals);
    // As session leader the child has a group number equal to its pid, which kill(-pid_) relies
    // on.
    settings.group = SpawnSettings::Group::newSession;
    settings.fileActions = &actions.value;

    std::vector<std::string> argv{executable};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto spawned = spawnProcess(executable, argv, environment, settings);
    if (spawned.error != 0)
        return;
    pid_t pid = spawned.pid;
    pid_ = pid;
    // If this fails, pidfd_ stays empty and waitForExit looks again at least every 10 ms.
    pidfd_.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    pipe_ = std::move(readEnd);
}

ChildProcess::~ChildProcess() {
    if (!started() || reaped_)
        return;
    // Must come before the blocking waitpid, which would otherwise last as long as the child
    // chooses to run.
    killGroup();
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

bool ChildProcess::reap() {
    if (reaped_)
        return true;
    int st = 0;
    pid_t r;
    do
        r = ::waitpid(pid_, &st, WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == pid_) {
        reaped_ = true;
        // Exit code 3 gives 3 and death by SIGKILL gives 9, the same as exit code 9.
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? WTERMSIG(st) : st;
    } else if (r < 0 && errno == ECHILD) {
        // Reaped elsewhere: it has ended, with a status nobody can know.
        reaped_ = true;
    }
    return reaped_;
}

void ChildProcess::readAvailable() {
    char buffer[65536];
    while (pipe_) {
        const ssize_t n = ::read(pipe_.get(), buffer, sizeof buffer);
        if (n > 0)
            output_.append(buffer, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        else
            pipe_.reset();
    }
}

bool ChildProcess::waitForExit(Clock::time_point deadline) {
    if (!started())
        return false;
    // Reaping comes before the deadline check, so a child that has already ended counts as ended
    // even when the deadline is past.
    while (!reap()) {
        const int ms = millisecondsUntil(deadline);
        if (ms == 0)
            return false;
        pollfd waits[2];
        nfds_t count = 0;
        if (pipe_)
            waits[count++] = {pipe_.get(), POLLIN, 0};
        if (pidfd_)
            waits[count++] = {pidfd_.get(), POLLIN, 0};
        // Without a process descriptor the end of the child is noticed by looking again soon.
        ::poll(waits, count, pidfd_ ? ms : std::min(ms, 10));
        // Draining on each round keeps a child with much output from blocking on a full pipe and
        // so never ending.
        readAvailable();
    }
    // Output written just before the end may still be in the pipe; readToEnd or readAvailable
    // collects it.
    return true;
}

bool ChildProcess::readToEnd(Clock::time_point deadline) {
    while (pipe_) {
        const int ms = millisecondsUntil(deadline);
        if (ms == 0)
            return false;
        pollfd wait{pipe_.get(), POLLIN, 0};
        ::poll(&wait, 1, ms);
        readAvailable();
    }
    return true;
}

void ChildProcess::stop(std::chrono::milliseconds grace) {
    if (!started())
        return;
    if (!reaped_)
        ::kill(-pid_, SIGTERM);
    const bool ended = waitForExit(Clock::now() + grace);
    // What the child started may outlive it; nothing of the group is left running.
    killGroup();
    if (!ended)
        waitForExit(Clock::now() + grace);
}

void ChildProcess::killGroup() const {
    // Without this check pid_ would be -1 and the signal would go to process 1.
    if (started())
        ::kill(-pid_, SIGKILL);
}

} // namespace orrindel
