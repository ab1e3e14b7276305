#pragma once

#include "core/platform/HandOffAnswer.h"
#include "core/platform/UniqueFd.h"

#include <QObject>
#include <QSocketNotifier>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>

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
// Whatever a connection holds goes with it, and one turn of the event loop accepts a bounded
// batch of peers, so a local flood of connections neither piles up work nor keeps the tool's
// connection, or a quit signal, waiting. Runs on the thread of its event loop.
class LinkListener : public QObject {
    Q_OBJECT

  public:
    // May be called once, from the event loop's thread; after the connection ended it does nothing.
    using Reply = std::function<void(const HandOffAnswer& answer)>;
    using Take = std::function<void(const std::string& line, Reply reply)>;

    // A line longer than this, or one that isn't answered within the time limit, ends the
    // connection unanswered.
    static constexpr std::size_t maxLineBytes = 64 * 1024;
    static constexpr std::chrono::milliseconds connectionTimeLimit{30'000};
    // Connections that have not yet sent their line; beyond this many the oldest is ended, so a
    // flood of idle connections can't shut out a peer that sends its line at once.
    static constexpr std::size_t maxIdleConnections = 32;
    // While no descriptor is free for a new connection, accepting waits this long between tries.
    static constexpr int acceptRetryMs = 100;
    // Peers accepted in one turn of the event loop; more wait for the next turn.
    static constexpr std::size_t acceptBatch = 64;

    // `timeLimit` stands in for connectionTimeLimit where a test can't wait that long.
    LinkListener(UniqueFd socket, std::filesystem::path path, Take take, QObject* parent = nullptr,
                 std::chrono::milliseconds timeLimit = connectionTimeLimit);
    // Removes the socket file, unless something else has been bound there since.
    ~LinkListener() override;

    // Connections accepted and not yet ended.
    std::size_t openConnections() const { return connections_.size(); }

  private:
    using Id = std::uint64_t;
    using Clock = std::chrono::steady_clock;

    struct Connection {
        UniqueFd fd;
        Clock::time_point deadline;
        // What has arrived; once the line is complete, the line alone.
        std::string received;
        // Only while the rest of its line is awaited.
        std::unique_ptr<QSocketNotifier> reading;
    };
    enum class Received { more, line, ended };

    void acceptPending();
    void admit(UniqueFd peer);
    static Received receive(Connection& connection);
    void readFrom(Id id);
    void queueLine(Id id);
    void handOnLines();
    void reply(Id id, const HandOffAnswer& answer);
    void end(Id id);
    void endExpired();
    void armExpiry();

    UniqueFd socket_;
    std::filesystem::path path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    Take take_;
    std::chrono::milliseconds timeLimit_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* retry_ = nullptr;
    // One timer for all connections, due when the oldest one's time runs out.
    QTimer* expiry_ = nullptr;
    // Keyed in the order they were accepted, which is also the order their time runs out.
    std::map<Id, Connection> connections_;
    Id nextId_ = 0;
    // Those still waiting for their line, oldest first.
    std::set<Id> idle_;
    // Complete lines waiting to be handed on, in the order they arrived.
    std::deque<Id> lines_;
};

} // namespace orrindel
