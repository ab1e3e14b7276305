/*
 * Starts a program with both output streams on one pipe, gathers what it writes and turns its end
 * into a single number. The read loop, the wait after it and the kill share one deadline and one
 * status, which is filled by whichever of them reaps the child. A child that ends first has the
 * rest of its output drained, and one that closes its output first is waited for.
 */
#include "tests/platform/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orrindel::testing {

namespace {

// Owns one descriptor, with -1 for none. It can't be copied, since two owners would close the same
// number twice; after an early reset() the destructor does nothing.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

// The result points into the strings' own buffers, so they must outlive it unchanged. The null
// pointer marks the end of the list, as exec expects.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

std::string selfExecutable() {
    char path[4096];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminating zero, so the length it returns bounds the text; a failure
    // gives an empty string.
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

ChildResult runChild(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& extraEnvironment, int timeoutMs) {
    ChildResult result;
    int ends[2];
    // With O_CLOEXEC the child keeps just the copies made on 1 and 2, as dup2 clears the flag on a
    // copy.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return result;
    Fd readEnd(ends[0]);
    Fd writeEnd(ends[1]);

    std::vector<std::string> args = arguments;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    auto argv = pointers(args);
    auto envp = pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 means a new group numbered like the child, which is what lets kill(-pid) reach its
    // descendants as well.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // While this process held a write end of its own, read would never report the end of the
    // output.
    writeEnd.reset();
    if (spawned != 0) {
        result.output = "couldn't start " + arguments[0];
        return result;
    }

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    int status = 0;
    bool exited = false;
    bool open = true;
    // Read until the output ends or the child has ended (a daemon it left behind may keep the
    // pipe open), or the time is up.
    while (open && !exited) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd p{readEnd.get(), POLLIN, 0};
        // Waits 50 ms at most, so that a silent child's end is noticed soon; with 30 ms left it
        // waits only 30.
        int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
        if (ready > 0) {
            ssize_t n = ::read(readEnd.get(), buffer, sizeof buffer);
            if (n > 0)
                result.output.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                open = false;
        } else if (::waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
        }
    }
    // Output may still sit in the pipe. Without O_NONBLOCK, reading it would hang on a daemon that
    // holds the other end.
    if (exited) {
        ::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK);
        ssize_t n;
        while ((n = ::read(readEnd.get(), buffer, sizeof buffer)) > 0)
            result.output.append(buffer, static_cast<std::size_t>(n));
    } else {
        // The output has ended but the child may still run, so it is asked every 10 ms until the
        // same deadline.
        while (!result.timedOut && ::waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() >= deadline)
                result.timedOut = true;
            else
                ::usleep(10000);
        }
        if (result.timedOut) {
            ::kill(-pid, SIGKILL);
            // The killed child must still be reaped; the wait is repeated when a signal interrupts
            // it.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    // As in a shell, death by a signal gives 128 plus its number: SIGKILL, 9, gives 137.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace orrindel::testing
