#pragma once

#include "core/platform/UniqueFd.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <limits>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <thread>
#include <vector>

namespace orrindel::testing {

// Local peers that connect to a Unix socket and hang up again as fast as they can, from a few
// threads at once, until stopped, until `limit` connections have been made, or until nobody
// listens any more; each thread holds its last few connections open while it makes the next.
// Whatever happens, it ends by itself after `longest`, so a listener that never gets back to its
// event loop can't hold a test forever.
class ConnectionFlood {
  public:
    static constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

    explicit ConnectionFlood(std::filesystem::path socket, std::size_t limit = unlimited,
                             std::chrono::seconds longest = std::chrono::seconds(20))
        : socket_(std::move(socket)), limit_(limit),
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

    bool going() const { return !stop_ && std::chrono::steady_clock::now() < endBy_; }

    void run() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socket_.native().copy(address.sun_path, socket_.native().size());
        // A connect waiting for room in a full backlog gives up now and then to look at `stop_`.
        timeval patience{.tv_sec = 0, .tv_usec = 100'000};
        std::deque<UniqueFd> open;
        while (going() && claimed_.fetch_add(1) < limit_) {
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
            if (open.size() > keptOpen)
                open.pop_front();
        }
        --running_;
    }

    std::filesystem::path socket_;
    std::size_t limit_;
    std::chrono::steady_clock::time_point endBy_;
    std::atomic<bool> stop_ = false;
    std::atomic<std::size_t> claimed_ = 0;
    std::atomic<std::size_t> made_ = 0;
    std::atomic<int> running_ = threads;
    std::vector<std::thread> threads_;
};

} // namespace orrindel::testing
