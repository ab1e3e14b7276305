#pragma once

#include "core/platform/BusPointers.h"
#include "tests/support/OneClientBus.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace orrindel::test {

// A keyring that answers like a busy one: it takes every call that has arrived, then answers
// them all, then takes what has arrived since. It counts the most calls it ever held at once,
// which is how much one client leaves waiting in a real keyring's queue. Speaks to one client
// on a socket of its own, standing in for the session bus as well (it answers Hello).
class QueueingKeyring {
  public:
    QueueingKeyring() = default;
    QueueingKeyring(const QueueingKeyring&) = delete;
    QueueingKeyring& operator=(const QueueingKeyring&) = delete;

    bool ok() const { return bus_.ok(); }
    std::string address() const { return bus_.address(); }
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

    void serve(sd_bus* bus, const std::atomic<bool>& stop) {
        while (!stop) {
            int r = sd_bus_process(bus, nullptr);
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
            sd_bus_wait(bus, 50000);
        }
    }

    std::vector<MessagePtr> held_;
    std::atomic<std::size_t> mostHeld_{0};
    std::atomic<std::size_t> answered_{0};
    OneClientBus bus_{"queueing-keyring", onCall, this,
                      [this](sd_bus* bus, const std::atomic<bool>& stop) { serve(bus, stop); }};
};

} // namespace orrindel::test
