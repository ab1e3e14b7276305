/*
 * Delivers one line of text to a listening process over a Unix stream socket and reads one line
 * back, with every wait on the socket bounded by a single deadline. deliver drives the loop: it
 * connects, checks who the peer is, sends, and waits for the answer. When nobody listens it
 * consults the lock file, starts the executable at most once and tries again. connectTo reports
 * its failure through errno, which deliver reads right afterwards, so nothing may disturb errno
 * between the two.
 */
#include "core/platform/AppHandOff.h"

#include "core/platform/PrivateFolder.h"
#include "core/platform/ProcessSpawn.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orrindel {
namespace {

using Clock = std::chrono::steady_clock;

// Owns a descriptor and closes it at the end of its scope; a negative value means none. Copying is
// off, since two owners would close the same number twice.
struct Fd {
    int value = -1;
    explicit Fd(int fd) : value(fd) {}
    ~Fd() {
        if (value >= 0)
            close(value);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// readlink adds no terminating zero, so the string is built from the returned length. A failure
// gives an empty string.
std::string readLink(const std::string& path) {
    char buffer[PATH_MAX];
    ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Milliseconds left, rounded up so that a wait never ends before the deadline.
int millisecondsUntil(Clock::time_point deadline) {
    auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero())
        return 0;
    // With 0.4 ms left this gives 1; rounding down would give 0 and end the wait early.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// Connects without ever blocking past the deadline. A listener whose backlog is full would hold a
// blocking connect for as long as it likes; without blocking, a Unix socket reports that as
// EAGAIN, and the connection is tried again until the deadline (then ETIMEDOUT).
int connectTo(const std::string& path, Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address must keep a terminating zero after the path: sun_path has 108 bytes on
    // Linux, so 107 is the longest path accepted.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    path.copy(address.sun_path, path.size());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    int error = 0;
    while (true) {
        // EISCONN counts as success, because a repeated call may find the connection already made.
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ||
            errno == EISCONN)
            return fd;
        error = errno;
        if (error == EINTR)
            continue;
        if (error == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int ready = poll(&p, 1, millisecondsUntil(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            socklen_t length = sizeof error;
            // Being writable only means the attempt has ended. SO_ERROR tells whether it
            // succeeded, and its value becomes the error reported.
            if (ready == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
                error == 0)
                return fd;
            if (ready == 0)
                error = ETIMEDOUT;
            break;
        }
        if (error != EAGAIN)
            break;
        int left = millisecondsUntil(deadline);
        if (left == 0) {
            error = ETIMEDOUT;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 20)));
    }
    // close may change errno, so the saved error is put back after it for the caller to read.
    close(fd);
    errno = error;
    return -1;
}

// SO_PEERCRED gives the peer's user and process as the kernel recorded them, and /proc leads from
// the process to its executable. An empty `executable` matches nothing, because an unreadable link
// also reads as empty.
bool isSameApplication(int fd, const std::string& executable) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid())
        return false;
    std::string peerExecutable = readLink("/proc/" + std::to_string(peer.pid) + "/exe");
    return !executable.empty() && peerExecutable == executable;
}

// Waits for room before each send, as the socket doesn't block; a short send just moves `sent` on.
// MSG_NOSIGNAL turns a closed peer into an ordinary failure, where SIGPIPE would by default end
// the process.
bool sendAll(int fd, const std::string& text, Clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        pollfd p{fd, POLLOUT, 0};
        int ready = poll(&p, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Gathers chunks until a line feed turns up. A peer that closes first, a passed deadline, or
// maxLineBytes without a line feed all give `none`.
HandOffAnswer receiveAnswer(int fd, Clock::time_point deadline) {
    std::string answer;
    std::size_t feed = std::string::npos;
    while ((feed = answer.find('\n')) == std::string::npos &&
           answer.size() < HandOffAnswer::maxLineBytes) {
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return HandOffAnswer::none();
        char buffer[4096];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return HandOffAnswer::none();
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    // Exactly one line: anything after it is no answer of ours.
    if (feed == std::string::npos || feed + 1 != answer.size())
        return HandOffAnswer::none();
    // For "ok\n" feed is 2 and the size 3, so "ok" goes to fromLine; "ok\nx" has size 4 and was
    // turned down above.
    return HandOffAnswer::fromLine(std::string_view(answer).substr(0, feed))
        .value_or(HandOffAnswer::none());
}

// Starts the application detached in its own session, its standard streams on /dev/null.
pid_t startApplication(const AppHandOff& handOff) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    SpawnSettings settings;
    sigfillset(&settings.defaultSignals);
    settings.group = SpawnSettings::Group::newSession;
    settings.fileActions = &actions;
    auto environment = handOff.environment;
    // Only "test" is passed on this way; for any other namespace the variable stays as the given
    // environment has it.
    if (handOff.namespaceName == "test")
        environment["ORRINDEL_NAMESPACE"] = "test";
    auto spawned =
        spawnProcess(handOff.executable, {handOff.applicationName}, environment, settings);
    posix_spawn_file_actions_destroy(&actions);
    return spawned.error == 0 ? spawned.pid : -1;
}

} // namespace

std::string AppHandOff::socketPath() const {
    return socketFolder + "/" + namespaceName + ".socket";
}

std::string AppHandOff::lockPath() const {
    return socketFolder + "/" + namespaceName + ".lock";
}

// Tries an exclusive flock without waiting: EWOULDBLOCK means somebody else has it. A file that is
// missing or can't be opened counts as not held.
bool lockIsHeld(const std::string& file) {
    Fd fd(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.value < 0)
        return false;
    // Taken for a moment and let go with the descriptor: an application claiming it meanwhile
    // finds it taken and looks again.
    while (flock(fd.value, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno == EWOULDBLOCK;
    }
    return false;
}

HandOffAnswer AppHandOff::deliver(const std::string& link) const {
    const auto none = HandOffAnswer::none();
    const auto deadline = Clock::now() + timeLimit;
    if (ensurePrivateFolder(socketFolder) || executable.empty())
        return none;
    pid_t started = -1;
    bool startedEnded = false;
    while (true) {
        Fd connection(connectTo(socketPath(), deadline));
        if (connection.value >= 0) {
            // Once connected, every path returns, so the link is never sent on a second
            // connection.
            if (!isSameApplication(connection.value, executable) ||
                !sendAll(connection.value, link + "\n", deadline))
                return none;
            return receiveAnswer(connection.value, deadline);
        }
        // Only a missing socket, or one that nobody listens on, is worth another round; any other
        // error, ETIMEDOUT included, ends the delivery.
        if (errno != ENOENT && errno != ECONNREFUSED)
            return none;
        // Also reaps the child if it has ended. startedEnded keeps waitpid from being called again
        // for a process that is already gone.
        if (started >= 0 && !startedEnded && waitpid(started, nullptr, WNOHANG) == started)
            startedEnded = true;
        // Nobody listens. An application that holds the lock is still starting: wait for it.
        if (!lockIsHeld(lockPath())) {
            if (!startWhenAbsent || startedEnded)
                return none; // none runs, or the one started ended without listening
            if (started < 0) {
                started = startApplication(*this);
                if (started < 0)
                    return none;
            }
        }
        if (millisecondsUntil(deadline) == 0)
            return none;
        // Looks again after 50 ms, or sooner when less time is left.
        std::this_thread::sleep_for(std::min(
            std::chrono::milliseconds(50), std::chrono::milliseconds(millisecondsUntil(deadline))));
    }
}

std::string ownExecutable() {
    return readLink("/proc/self/exe");
}

} // namespace orrindel
