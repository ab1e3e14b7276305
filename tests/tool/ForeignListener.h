#pragma once

#include <chrono>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace orrindel::test {

// A listener on a socket path inside this test program, which is never the executable that a
// hand-off trusts. It is listening once constructed, takes one connection and keeps what arrives
// until the peer hangs up; every wait is bounded by `limit`.
class ForeignListener {
  public:
    explicit ForeignListener(const std::string& path,
                             std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        listening_ = fd_ >= 0 &&
                     bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     listen(fd_, 4) == 0;
        if (listening_)
            thread_ = std::thread([this, limit] { serve(static_cast<int>(limit.count())); });
    }
    ~ForeignListener() {
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            close(fd_);
    }
    ForeignListener(const ForeignListener&) = delete;
    ForeignListener& operator=(const ForeignListener&) = delete;

    bool listening() const { return listening_; }

    // Waits for the connection to end; whether one came, and what it sent.
    bool connected() {
        finish();
        return connected_;
    }
    std::string received() {
        finish();
        return received_;
    }

  private:
    void finish() {
        if (thread_.joinable())
            thread_.join();
    }

    void serve(int milliseconds) {
        pollfd waiting{fd_, POLLIN, 0};
        if (poll(&waiting, 1, milliseconds) != 1)
            return;
        int connection = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        connected_ = true;
        char buffer[4096];
        while (true) {
            pollfd reading{connection, POLLIN, 0};
            if (poll(&reading, 1, milliseconds) != 1)
                break;
            ssize_t n = read(connection, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received_.append(buffer, static_cast<std::size_t>(n));
        }
        close(connection);
    }

    int fd_ = -1;
    bool listening_ = false;
    bool connected_ = false;
    std::string received_;
    std::thread thread_;
};

} // namespace orrindel::test
