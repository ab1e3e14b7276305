#pragma once

#include "core/platform/HandOffAnswer.h"
#include "core/platform/UniqueFd.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>

class QSocketNotifier;
class QTimer;

namespace orrindel {

// A listening Unix stream socket bound at `path`, non-blocking. Only for the holder of the
// namespace's claim: a socket file an earlier run left behind is replaced. On failure the
// descriptor is empty and `error` holds the sentence.
UniqueFd listenAt(const std::filesystem::path& path, std::string& error);

// The application's end of the hand-off socket. A peer (the tool, or a second start of the
// application) writes one line and a line feed; `take` gets the line and a reply, and the peer
// gets the answer's line once the reply is called, then or later. A `none` answer, or none within
// the connection's time limit, closes the connection unanswered; so are peers of another user.
// Runs on the thread of its event loop.
class LinkListener : public QObject {
    Q_OBJECT

  public:
    // May be called once, from the event loop's thread; after the connection ended it does nothing.
    using Reply = std::function<void(const HandOffAnswer& answer)>;
    using Take = std::function<void(const std::string& line, Reply reply)>;

    LinkListener(UniqueFd socket, std::filesystem::path path, Take take, QObject* parent = nullptr);
    // Removes the socket file, unless something else has been bound there since.
    ~LinkListener() override;

    // A line longer than this, or one that doesn't arrive within connectionTimeLimitMs, ends
    // the connection unanswered.
    static constexpr std::size_t maxLineBytes = 64 * 1024;
    static constexpr int connectionTimeLimitMs = 30'000;
    // Connections that have not yet sent their line; beyond this many the oldest is ended, so a
    // flood of idle connections can't shut out a peer that sends its line at once.
    static constexpr std::size_t maxIdleConnections = 32;
    // While no descriptor is free for a new connection, accepting waits this long between tries.
    static constexpr int acceptRetryMs = 100;

  private:
    class Connection;

    void acceptPending();
    void makeRoomForOne();

    UniqueFd socket_;
    std::filesystem::path path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    Take take_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* retry_ = nullptr;
    // In the order they were accepted; some may have sent their line or ended since.
    std::deque<QPointer<Connection>> idle_;
};

} // namespace orrindel
