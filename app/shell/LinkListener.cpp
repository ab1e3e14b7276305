#include "app/shell/LinkListener.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <optional>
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

// One peer: reads its line, hands it on, answers, and ends.
class LinkListener::Connection : public QObject {
  public:
    Connection(UniqueFd fd, const Take& take, QObject* parent)
        : QObject(parent), fd_(std::move(fd)), take_(take),
          notifier_(new QSocketNotifier(fd_.get(), QSocketNotifier::Read, this)) {
        connect(notifier_, &QSocketNotifier::activated, this, &Connection::readAvailable);
        QTimer::singleShot(connectionTimeLimitMs, this, &Connection::end);
        // A line that arrived before the peer was accepted is read at once, so that the idle
        // connections accepted after it can't push this one out; it is handed on from the event
        // loop, like every other.
        receive();
        if (line_)
            QTimer::singleShot(0, this, &Connection::answer);
    }

    // Whether it is open and has not yet sent its line.
    bool idle() const { return fd_ && !line_; }

    void end() {
        notifier_->setEnabled(false);
        fd_.reset();
        deleteLater();
    }

  private:
    void readAvailable() {
        receive();
        if (line_)
            answer();
    }

    // Reads what has arrived, until the line is complete; ends the connection at the end of the
    // input, on an error, or when the line grows too long.
    void receive() {
        char buffer[4096];
        while (fd_ && !line_) {
            ssize_t n = ::recv(fd_.get(), buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0)
                return end();
            received_.append(buffer, static_cast<std::size_t>(n));
            if (auto feed = received_.find('\n'); feed != std::string::npos) {
                // Whatever `take` does (it may open windows), this connection reads nothing more.
                notifier_->setEnabled(false);
                line_ = received_.substr(0, feed);
            } else if (received_.size() > maxLineBytes) {
                return end();
            }
        }
    }

    void answer() {
        if (!fd_)
            return;
        take_(*line_, [self = QPointer<Connection>(this)](const HandOffAnswer& answer) {
            if (self)
                self->reply(answer);
        });
    }

    void reply(const HandOffAnswer& answer) {
        if (!fd_)
            return;
        if (answer.kind != HandOffAnswer::Kind::none) {
            // One short line into a fresh socket's buffer: it fits at once.
            const std::string text = answer.line();
            std::size_t sent = 0;
            while (sent < text.size()) {
                ssize_t n = ::send(fd_.get(), text.data() + sent, text.size() - sent,
                                   MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
        }
        end();
    }

    UniqueFd fd_;
    const Take& take_;
    QSocketNotifier* notifier_;
    std::string received_;
    std::optional<std::string> line_;
};

LinkListener::LinkListener(UniqueFd socket, std::filesystem::path path, Take take, QObject* parent)
    : QObject(parent), socket_(std::move(socket)), path_(std::move(path)), take_(std::move(take)) {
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
    while (true) {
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
        makeRoomForOne();
        idle_.emplace_back(new Connection(std::move(peer), take_, this));
    }
}

void LinkListener::makeRoomForOne() {
    std::erase_if(idle_, [](const QPointer<Connection>& c) { return !c || !c->idle(); });
    while (idle_.size() >= maxIdleConnections) {
        idle_.front()->end();
        idle_.pop_front();
    }
}

} // namespace orrindel
