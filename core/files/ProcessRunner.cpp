#include "core/files/ProcessRunner.h"

#include "core/files/Utf8Decode.h"
#include "core/platform/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orrindel {

namespace {

using Clock = std::chrono::steady_clock;

// A spawned child that is killed and reaped if it is still there when this goes.
class Child {
  public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (!reaped_) {
            ::kill(pid_, SIGKILL);
            reap(true);
        }
    }

    // True once the child has ended and been reaped.
    bool reap(bool block) {
        if (reaped_)
            return true;
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == pid_ || (r < 0 && errno == ECHILD))
            reaped_ = true;
        return reaped_;
    }

    bool waitUntil(Clock::time_point deadline) {
        while (!reap(false)) {
            if (Clock::now() >= deadline)
                return false;
            ::usleep(10000);
        }
        return true;
    }

    void signal(int number) const { ::kill(pid_, number); }

  private:
    pid_t pid_;
    bool reaped_ = false;
};

// Reads what is there now; false at the end of the stream.
bool drain(int fd, std::string& out) {
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

} // namespace

std::optional<std::string> runCapturingOutput(const std::string& executable,
                                              const std::vector<std::string>& arguments,
                                              const std::map<std::string, std::string>& environment,
                                              ProcessLimits limits) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    if (::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK) != 0)
        return std::nullopt;

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, writeEnd.get(), 1);
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    // The child starts with no blocked signals and default handlers, whatever this process
    // blocks, so that it can be asked to terminate.
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGPIPE})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&setup.attributes, &empty);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argvText{executable};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (const auto& [key, value] : environment)
        envText.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    if (::posix_spawn(&pid, executable.c_str(), &setup.actions, &setup.attributes, argv.data(),
                      envp.data()) != 0)
        return std::nullopt;
    Child child(pid);
    writeEnd.reset();

    const auto deadline = Clock::now() + limits.limit;
    std::string output;
    bool open = true;
    while (!child.reap(false)) {
        const auto now = Clock::now();
        if (now >= deadline) {
            child.signal(SIGTERM);
            if (!child.waitUntil(Clock::now() + limits.grace)) {
                child.signal(SIGKILL);
                child.waitUntil(Clock::now() + limits.grace);
            }
            return std::nullopt;
        }
        if (open) {
            pollfd p{readEnd.get(), POLLIN, 0};
            ::poll(&p, 1, 10);
            open = drain(readEnd.get(), output);
        } else {
            ::usleep(10000);
        }
    }
    if (open)
        drain(readEnd.get(), output);
    return decodeUtf8Lossy(Bytes(output.begin(), output.end()));
}

} // namespace orrindel
