#pragma once

#include "core/platform/BusPointers.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace orrindel::test {

// A listening socket in a folder of its own, for a client told it is its session bus. The
// socket and its folder go with the object.
class ListeningSocket {
  public:
    explicit ListeningSocket(const char* name, int backlog = 4) {
        std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        folder_ = pattern;
        path_ = folder_ + "/bus";
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd_, backlog) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~ListeningSocket() {
        if (fd_ >= 0)
            close(fd_);
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    std::string address() const { return "unix:path=" + path_; }

  private:
    std::string folder_;
    std::string path_;
    int fd_ = -1;
};

// Serves one client as its bus, on a thread of its own: every message the client sends goes to
// `filter`, and `loop` runs the bus until `stop` is set. Stopped and joined as the object goes,
// so it is declared after everything its callbacks touch.
class OneClientBus {
  public:
    using Loop = std::function<void(sd_bus* bus, const std::atomic<bool>& stop)>;

    // Without a loop of its own, the bus is only processed.
    OneClientBus(const char* name, sd_bus_message_handler_t filter, void* data)
        : OneClientBus(name, filter, data, process) {}

    OneClientBus(const char* name, sd_bus_message_handler_t filter, void* data, Loop loop)
        : socket_(name) {
        if (socket_.ok())
            thread_ = std::thread([=, this] { serve(filter, data, loop); });
    }
    ~OneClientBus() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    OneClientBus(const OneClientBus&) = delete;
    OneClientBus& operator=(const OneClientBus&) = delete;

    bool ok() const { return socket_.ok(); }
    std::string address() const { return socket_.address(); }

    // Runs the bus until stopped, waiting for it at most a twentieth of a second at a time.
    static void process(sd_bus* bus, const std::atomic<bool>& stop) {
        while (!stop) {
            const int r = sd_bus_process(bus, nullptr);
            if (r < 0)
                return;
            if (r == 0)
                sd_bus_wait(bus, 50000);
        }
    }

  private:
    void serve(sd_bus_message_handler_t filter, void* data, const Loop& loop) {
        pollfd listening{socket_.fd(), POLLIN, 0};
        while (!stop_ && poll(&listening, 1, 50) == 0) {
        }
        if (stop_)
            return;
        const int fd = accept4(socket_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        sd_bus* raw = nullptr;
        if (fd < 0 || sd_bus_new(&raw) < 0) {
            if (fd >= 0)
                close(fd);
            return;
        }
        BusPtr bus(raw);
        sd_id128_t id{};
        if (sd_bus_set_fd(bus.get(), fd, fd) < 0 || sd_id128_randomize(&id) < 0 ||
            sd_bus_set_server(bus.get(), 1, id) < 0 ||
            sd_bus_add_filter(bus.get(), nullptr, filter, data) < 0 || sd_bus_start(bus.get()) < 0)
            return;
        loop(bus.get(), stop_);
    }

    ListeningSocket socket_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace orrindel::test
