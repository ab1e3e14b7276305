#pragma once

#include "core/platform/UniqueFd.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <limits>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <thread>
#include <vector>

namespace orrindel::testing {

// Local peers that connect to a Unix socket and hang up again (or wait to be ended, see Peers) as
// fast as they can, from a few threads at once, until stopped, until `limit` connections have been
// made, or until nobody listens any more; each thread holds its last few connections open while it
// makes the next. Whatever happens, it ends by itself after `longest`, so a listener that never
// gets back to its event loop can't hold a test forever.
class ConnectionFlood {
  public:
    static constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

    // How a peer ends. Most peers that hang up are gone before the listener gets to them. A peer
    // that waits sends nothing until the listener ends its connection, so the listener takes on
    // each one as an idle connection first; more of them are open at once than the listener
    // keeps idle (32), so it keeps ending the oldest.
    enum class Peers { hangUp, waitToBeEnded };

    explicit ConnectionFlood(std::filesystem::path socket, std::size_t limit = unlimited,
                             std::chrono::seconds longest = std::chrono::seconds(20),
                             Peers peers = Peers::hangUp)
        : socket_(std::move(socket)), limit_(limit), peers_(peers),
          endBy_(std::chrono::steady_clock::now() + longest) {
        for (int i = 0; i < threads; ++i)
            threads_.emplace_back([this] { run(); });
    }
    ~ConnectionFlood() { stop(); }
    ConnectionFlood(const ConnectionFlood&) = delete;
    ConnectionFlood& operator=(const ConnectionFlood&) = delete;

    // Connections made so far.
    std::size_t connections() const { return made_; }
    // Whether every thread has ended: the limit reached, nobody listening, or the time up.
    bool finished() const { return running_ == 0; }
    void stop() {
        stop_ = true;
        for (auto& thread : threads_)
            if (thread.joinable())
                thread.join();
    }

  private:
    static constexpr int threads = 8;
    static constexpr std::size_t keptOpen = 4;
    // Waiting peers each thread holds: twice the listener's idle connections in all.
    static constexpr std::size_t keptWaiting = 8;

    bool going() const { return !stop_ && std::chrono::steady_clock::now() < endBy_; }

    void run() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socket_.native().copy(address.sun_path, socket_.native().size());
        // A connect waiting for room in a full backlog gives up now and then to look at `stop_`.
        timeval patience{.tv_sec = 0, .tv_usec = 100'000};
        std::deque<UniqueFd> open;
        while (going() && claimed_ < limit_) {
            if (peers_ == Peers::waitToBeEnded && open.size() >= keptWaiting) {
                dropEnded(open);
                continue;
            }
            if (claimed_.fetch_add(1) >= limit_)
                break;
            UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
            int connected;
            while ((connected = ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address),
                                          sizeof address)) != 0 &&
                   (errno == EAGAIN || errno == EINTR) && going()) {
            }
            if (connected != 0) {
                if (errno != EAGAIN && errno != EINTR)
                    stop_ = true; // nobody listens
                break;
            }
            ++made_;
            open.push_back(std::move(fd));
            if (peers_ == Peers::hangUp && open.size() > keptOpen)
                open.pop_front();
        }
        --running_;
    }

    // Closes the connections the listener has ended, waiting a little for one to end. An idle
    // peer is never written to, so a readable end is the end of the connection.
    static void dropEnded(std::deque<UniqueFd>& open) {
        std::vector<pollfd> polled;
        for (const auto& fd : open)
            polled.push_back({fd.get(), POLLIN, 0});
        if (::poll(polled.data(), polled.size(), 100) <= 0)
            return;
        std::size_t at = 0;
        std::erase_if(open, [&](const UniqueFd&) { return polled[at++].revents != 0; });
    }

    std::filesystem::path socket_;
    std::size_t limit_;
    Peers peers_;
    std::chrono::steady_clock::time_point endBy_;
    std::atomic<bool> stop_ = false;
    std::atomic<std::size_t> claimed_ = 0;
    std::atomic<std::size_t> made_ = 0;
    std::atomic<int> running_ = threads;
    std::vector<std::thread> threads_;
};

} // namespace orrindel::testing
