#pragma once

#include "core/platform/BusPointers.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orrindel::test {

// A keyring that answers like a busy one: it takes every call that has arrived, then answers
// them all, then takes what has arrived since. It counts the most calls it ever held at once,
// which is how much one client leaves waiting in a real keyring's queue. Speaks to one client
// on a socket of its own, standing in for the session bus as well (it answers Hello).
class QueueingKeyring {
  public:
    QueueingKeyring() {
        char pattern[] = "/tmp/queueing-keyring-XXXXXX";
        folder_ = mkdtemp(pattern);
        path_ = folder_ + "/bus";
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 4) != 0) {
            close(listener_);
            listener_ = -1;
            return;
        }
        thread_ = std::thread([this] { serve(); });
    }
    ~QueueingKeyring() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            close(listener_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    QueueingKeyring(const QueueingKeyring&) = delete;
    QueueingKeyring& operator=(const QueueingKeyring&) = delete;

    bool ok() const { return listener_ >= 0; }
    std::string address() const { return "unix:path=" + path_; }
    std::size_t mostHeld() const { return mostHeld_; }
    std::size_t answered() const { return answered_; }

  private:
    static int onCall(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<QueueingKeyring*>(data);
        if (!sd_bus_message_is_method_call(message, nullptr, nullptr))
            return 0;
        std::string member = sd_bus_message_get_member(message);
        if (member == "Hello")
            return sd_bus_reply_method_return(message, "s", ":1.1") < 0 ? -1 : 1;
        if (member == "ReadAlias")
            return sd_bus_reply_method_return(message, "o",
                                              "/org/freedesktop/secrets/collection/login") < 0
                       ? -1
                       : 1;
        if (member == "OpenSession")
            return sd_bus_reply_method_return(message, "vo", "s", "",
                                              "/org/freedesktop/secrets/session/1") < 0
                       ? -1
                       : 1;
        self->held_.emplace_back(sd_bus_message_ref(message));
        return 1;
    }

    void serve() {
        pollfd listening{listener_, POLLIN, 0};
        while (!stop_ && poll(&listening, 1, 50) == 0) {
        }
        if (stop_)
            return;
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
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
            sd_bus_add_filter(bus.get(), nullptr, onCall, this) < 0 || sd_bus_start(bus.get()) < 0)
            return;
        while (!stop_) {
            int r = sd_bus_process(bus.get(), nullptr);
            if (r < 0)
                return;
            if (r > 0)
                continue;
            // Everything that has arrived is taken: answer it all.
            mostHeld_ = std::max<std::size_t>(mostHeld_, held_.size());
            for (auto& call : held_) {
                // Counted before it goes: the client may read the count as soon as it arrives.
                ++answered_;
                if (sd_bus_reply_method_return(call.get(), "v", "s", "answer") < 0)
                    --answered_;
            }
            held_.clear();
            sd_bus_wait(bus.get(), 50000);
        }
    }

    std::string folder_;
    std::string path_;
    int listener_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::vector<MessagePtr> held_;
    std::atomic<std::size_t> mostHeld_{0};
    std::atomic<std::size_t> answered_{0};
};

} // namespace orrindel::test
