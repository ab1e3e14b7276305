#include "core/files/GitRunner.h"

#include "core/files/Utf8Text.h"
#include "core/platform/UniqueFd.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orrindel::GitProcess {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool isExecutableFile(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::optional<fs::path> findGit() {
    for (const auto& location : fixedLocations)
        if (isExecutableFile(location))
            return location;
    return std::nullopt;
}

std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> env = {{"PATH", "/usr/bin:/bin"},
                                              {"GIT_TERMINAL_PROMPT", "0"}};
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
        if (const char* value = std::getenv(name))
            env[name] = value;
    for (const auto& [name, value] : extra)
        env[name] = value;
    std::vector<std::string> out;
    for (const auto& [name, value] : env)
        out.push_back(name + "=" + value);
    return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Milliseconds until the deadline, rounded up so a wait never ends early.
int millisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
    if (left <= 0)
        return 0;
    return static_cast<int>(std::min(std::ceil(left), 1e9));
}

// A spawned git in its own process group. Whatever happens, the group is killed and the child
// reaped before this goes away, so no git outlives the call.
class Child {
  public:
    explicit Child(pid_t pid)
        : pid_(pid), pidfd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (reaped_)
            return;
        ::kill(-pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }

    int pidfd() const { return pidfd_.get(); }
    bool statusLost() const { return lost_; }
    int status() const { return status_; }

    // Reaps the child if it has ended.
    bool poll() {
        if (reaped_)
            return true;
        int st = 0;
        pid_t r = ::waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? WTERMSIG(st) : st;
        } else if (r < 0 && errno == ECHILD) {
            // Reaped elsewhere (SIGCHLD ignored): ended, with a status nobody can know.
            reaped_ = true;
            lost_ = true;
        }
        return reaped_;
    }

    // Waits for the child to end until the deadline.
    bool waitUntil(Clock::time_point deadline) {
        while (!poll()) {
            int ms = millisecondsUntil(deadline);
            if (ms == 0)
                return false;
            if (pidfd_) {
                pollfd p{pidfd_.get(), POLLIN, 0};
                ::poll(&p, 1, ms);
            } else {
                ::usleep(static_cast<useconds_t>(std::min(ms, 10) * 1000));
            }
        }
        return true;
    }

    void signalGroup(int sig) const { ::kill(-pid_, sig); }

  private:
    pid_t pid_;
    UniqueFd pidfd_;
    bool reaped_ = false;
    bool lost_ = false;
    int status_ = 0;
};

// Reads and drops what comes through the pipe until it closes or the deadline passes.
void drainUntil(int fd, Clock::time_point deadline) {
    for (;;) {
        int ms = millisecondsUntil(deadline);
        if (ms == 0)
            return;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) < 0 && errno != EINTR)
            return;
        char buffer[4096];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return;
    }
}

class SpawnSetup {
  public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attr);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
};

} // namespace

std::optional<GitOutput> run(const std::vector<std::string>& arguments, const fs::path& folder,
                             const std::optional<fs::path>& git,
                             const std::map<std::string, std::string>& environment,
                             double timeout) {
    auto executable = git ? git : findGit();
    if (!executable)
        return std::nullopt;

    std::vector<std::string> argv = {executable->string(), "-C", folder.string(), "-c",
                                     "core.fsmonitor=false"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto envp = childEnvironment(environment);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    UniqueFd readEnd(fds[0]), writeEnd(fds[1]);
    UniqueFd devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!devNull)
        return std::nullopt;

    SpawnSetup setup;
    ::posix_spawn_file_actions_adddup2(&setup.actions, devNull.get(), STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&setup.actions, writeEnd.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&setup.actions, devNull.get(), STDERR_FILENO);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                POSIX_SPAWN_SETSIGDEF);
    ::posix_spawnattr_setpgroup(&setup.attr, 0);
    ::posix_spawnattr_setsigmask(&setup.attr, &none);
    ::posix_spawnattr_setsigdefault(&setup.attr, &all);

    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(timeout));
    auto argvPointers = pointers(argv);
    auto envPointers = pointers(envp);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argvPointers[0], &setup.actions, &setup.attr, argvPointers.data(),
                      envPointers.data()) != 0)
        return std::nullopt;
    Child child(pid);
    writeEnd.reset();

    std::string output;
    bool ended = false;
    while (readEnd || !ended) {
        int ms = millisecondsUntil(deadline);
        if (ms == 0)
            break;
        pollfd waits[2];
        nfds_t count = 0;
        if (readEnd)
            waits[count++] = {readEnd.get(), POLLIN, 0};
        if (!ended && child.pidfd() >= 0)
            waits[count++] = {child.pidfd(), POLLIN, 0};
        int ready = ::poll(waits, count, ended || child.pidfd() >= 0 ? ms : std::min(ms, 10));
        if (ready < 0 && errno != EINTR)
            break;
        if (readEnd && ready > 0 && waits[0].revents != 0) {
            char buffer[65536];
            ssize_t n = ::read(readEnd.get(), buffer, sizeof buffer);
            if (n > 0)
                output.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                readEnd.reset();
        }
        ended = child.poll();
    }

    if (ended && !readEnd && !child.statusLost())
        return GitOutput{child.status(), decodeUtf8Replacing(output)};
    if (!ended) {
        child.signalGroup(SIGTERM);
        if (!child.waitUntil(Clock::now() + std::chrono::seconds(1))) {
            child.signalGroup(SIGKILL);
            child.waitUntil(Clock::now() + std::chrono::seconds(1));
        }
    }
    // Whatever still holds the output open belongs to git's group, which therefore still exists.
    // Once the pipe closes, every process of the group that held it is gone.
    if (readEnd) {
        child.signalGroup(SIGKILL);
        drainUntil(readEnd.get(), Clock::now() + std::chrono::seconds(1));
    }
    return std::nullopt;
}

GitRunner makeRunner(std::map<std::string, std::string> environment, double timeout,
                     std::optional<fs::path> git) {
    return [environment = std::move(environment), timeout, git = std::move(git)](
               const std::vector<std::string>& arguments, const fs::path& folder) {
        return run(arguments, folder, git, environment, timeout);
    };
}

} // namespace orrindel::GitProcess
