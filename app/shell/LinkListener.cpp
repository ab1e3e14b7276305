#include "app/shell/LinkListener.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orrindel {

UniqueFd listenAt(const std::filesystem::path& path, std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path) {
        error = "the socket path " + text + " is too long";
        return {};
    }
    text.copy(address.sun_path, text.size());
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) {
        error = std::string("couldn't make a socket: ") + std::strerror(errno);
        return {};
    }
    // The caller holds the namespace's claim, so whatever lies here is left from an earlier run.
    if (::unlink(text.c_str()) != 0 && errno != ENOENT) {
        error = "couldn't remove " + text + ": " + std::strerror(errno);
        return {};
    }
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), SOMAXCONN) != 0) {
        error = "couldn't listen on " + text + ": " + std::strerror(errno);
        return {};
    }
    return fd;
}

LinkListener::LinkListener(UniqueFd socket, std::filesystem::path path, Take take, QObject* parent,
                           std::chrono::milliseconds timeLimit)
    : QObject(parent), socket_(std::move(socket)), path_(std::move(path)), take_(std::move(take)),
      timeLimit_(timeLimit) {
    struct stat bound {};
    if (::lstat(path_.c_str(), &bound) == 0) {
        device_ = bound.st_dev;
        inode_ = bound.st_ino;
    }
    notifier_ = new QSocketNotifier(socket_.get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &LinkListener::acceptPending);
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    retry_->setInterval(acceptRetryMs);
    connect(retry_, &QTimer::timeout, this, [this] {
        notifier_->setEnabled(true);
        acceptPending();
    });
    expiry_ = new QTimer(this);
    expiry_->setSingleShot(true);
    connect(expiry_, &QTimer::timeout, this, &LinkListener::endExpired);
    // Peers that connected before the event loop ran are waiting in the backlog.
    QTimer::singleShot(0, this, &LinkListener::acceptPending);
}

LinkListener::~LinkListener() {
    notifier_->setEnabled(false);
    struct stat now {};
    if (::lstat(path_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_)
        ::unlink(path_.c_str());
}

void LinkListener::acceptPending() {
    for (std::size_t tried = 0; tried < acceptBatch; ++tried) {
        UniqueFd peer(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!peer) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // The peer stays in the backlog, which keeps the socket readable: without a pause
            // this would be tried again at once, and again.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                notifier_->setEnabled(false);
                retry_->start();
            }
            return;
        }
        ucred credentials{};
        socklen_t length = sizeof credentials;
        if (::getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
            credentials.uid != ::getuid())
            continue;
        admit(std::move(peer));
    }
    // Any more stay in the backlog, which keeps the socket readable: the event loop comes back
    // for them after whatever else is due, a quit signal or the tool's line among it.
}

void LinkListener::admit(UniqueFd peer) {
    Connection connection{.fd = std::move(peer), .deadline = Clock::now() + timeLimit_};
    // A line that arrived before the peer was accepted is read at once, so that the idle
    // connections accepted after it can't push this one out. A peer already gone ends here.
    const Received received = receive(connection);
    if (received == Received::ended)
        return;
    if (received == Received::more) {
        while (idle_.size() >= maxIdleConnections)
            end(*idle_.begin());
    }
    const Id id = nextId_++;
    Connection& admitted = connections_.emplace(id, std::move(connection)).first->second;
    if (received == Received::line) {
        queueLine(id);
    } else {
        admitted.reading =
            std::make_unique<QSocketNotifier>(admitted.fd.get(), QSocketNotifier::Read);
        connect(admitted.reading.get(), &QSocketNotifier::activated, this,
                [this, id] { readFrom(id); });
        idle_.insert(id);
    }
    if (!expiry_->isActive())
        armExpiry();
}

// Reads what has arrived, until the line is complete; the connection is to end at the end of the
// input, on an error, or when the line grows too long.
LinkListener::Received LinkListener::receive(Connection& connection) {
    char buffer[4096];
    while (true) {
        ssize_t n = ::recv(connection.fd.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Received::more;
        if (n <= 0)
            return Received::ended;
        const std::size_t searched = connection.received.size();
        connection.received.append(buffer, static_cast<std::size_t>(n));
        if (auto feed = connection.received.find('\n', searched); feed != std::string::npos) {
            connection.received.resize(feed);
            return Received::line;
        }
        if (connection.received.size() > maxLineBytes)
            return Received::ended;
    }
}

void LinkListener::readFrom(Id id) {
    auto found = connections_.find(id);
    if (found == connections_.end())
        return;
    switch (receive(found->second)) {
    case Received::more:
        return;
    case Received::ended:
        // This deletes the notifier whose signal called here, which Qt allows.
        return end(id);
    case Received::line:
        // Whatever `take` does (it may open windows), this connection reads nothing more.
        found->second.reading.reset();
        idle_.erase(id);
        queueLine(id);
        return;
    }
}

// Lines are handed on from the event loop, never from within accepting or reading: `take` may
// answer at once, open windows, or run an event loop of its own.
void LinkListener::queueLine(Id id) {
    if (lines_.empty())
        QMetaObject::invokeMethod(this, &LinkListener::handOnLines, Qt::QueuedConnection);
    lines_.push_back(id);
}

void LinkListener::handOnLines() {
    // Only the lines waiting now; any that arrive meanwhile are handed on in a turn of their own.
    for (std::size_t waiting = lines_.size(); waiting > 0 && !lines_.empty(); --waiting) {
        const Id id = lines_.front();
        lines_.pop_front();
        auto found = connections_.find(id);
        if (found == connections_.end())
            continue;
        // Taken out first: `take` may answer at once, which ends the connection.
        const std::string line = std::move(found->second.received);
        take_(line, [self = QPointer<LinkListener>(this), id](const HandOffAnswer& answer) {
            if (self)
                self->reply(id, answer);
        });
    }
    if (!lines_.empty())
        QMetaObject::invokeMethod(this, &LinkListener::handOnLines, Qt::QueuedConnection);
}

void LinkListener::reply(Id id, const HandOffAnswer& answer) {
    auto found = connections_.find(id);
    if (found == connections_.end())
        return;
    if (answer.kind != HandOffAnswer::Kind::none) {
        // One short line into a fresh socket's buffer: it fits at once.
        const std::string text = answer.line();
        std::size_t sent = 0;
        while (sent < text.size()) {
            ssize_t n = ::send(found->second.fd.get(), text.data() + sent, text.size() - sent,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
    }
    end(id);
}

void LinkListener::end(Id id) {
    idle_.erase(id);
    connections_.erase(id);
}

void LinkListener::endExpired() {
    const auto now = Clock::now();
    while (!connections_.empty() && connections_.begin()->second.deadline <= now)
        end(connections_.begin()->first);
    armExpiry();
}

void LinkListener::armExpiry() {
    if (connections_.empty())
        return;
    const auto left = connections_.begin()->second.deadline - Clock::now();
    expiry_->start(std::max<std::chrono::milliseconds>(
        std::chrono::ceil<std::chrono::milliseconds>(left), std::chrono::milliseconds(0)));
}

} // namespace orrindel
