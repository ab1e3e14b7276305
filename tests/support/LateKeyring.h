#pragma once

#include "core/platform/BusPointers.h"
#include "tests/support/OneClientBus.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orrindel::test {

// The session's keyring behind a stand-in for the bus that answers requests for values late, as a
// keyring far away or busy with other programs does: it holds the answers to GetSecrets until
// `window` requests wait for theirs (or all the `expectedValues` requests still to come do), then
// lets them all go at once. That is one round trip of values; a client that asks for fewer at a
// time waits for ever, or until its time limit. Every other call passes at once. It counts the
// round trips and the calls by method. Speaks to one client on a socket of its own: it answers
// Hello itself and hands every other call to the session bus of the environment it was made in.
class LateKeyring {
  public:
    LateKeyring(std::size_t expectedValues, std::size_t window)
        : expected_(expectedValues), window_(window),
          upstreamAddress_(std::getenv("DBUS_SESSION_BUS_ADDRESS")
                               ? std::getenv("DBUS_SESSION_BUS_ADDRESS")
                               : "") {}
    LateKeyring(const LateKeyring&) = delete;
    LateKeyring& operator=(const LateKeyring&) = delete;

    bool ok() const { return !upstreamAddress_.empty() && bus_.ok(); }
    std::string address() const { return bus_.address(); }
    std::size_t rounds() const { return rounds_; }
    // How many calls of that method the client made.
    std::size_t calls(const std::string& method) const {
        std::lock_guard lock(mutex_);
        auto found = calls_.find(method);
        return found == calls_.end() ? 0 : found->second;
    }

  private:
    // A call handed on, and the client's call it stands for.
    struct Forwarded {
        LateKeyring* self;
        MessagePtr call;
        bool value;
    };

    static void answer(sd_bus_message* call, sd_bus_message* reply) {
        if (sd_bus_message_is_method_error(reply, nullptr)) {
            sd_bus_reply_method_error(call, sd_bus_message_get_error(reply));
            return;
        }
        sd_bus_message* raw = nullptr;
        if (sd_bus_message_new_method_return(call, &raw) < 0)
            return;
        MessagePtr answer(raw);
        if (sd_bus_message_rewind(reply, 1) >= 0 &&
            sd_bus_message_copy(answer.get(), reply, 1) >= 0)
            sd_bus_send(nullptr, answer.get(), nullptr);
    }

    static int onAnswer(sd_bus_message* reply, void* data, sd_bus_error*) {
        auto* forwarded = static_cast<Forwarded*>(data);
        LateKeyring* self = forwarded->self;
        if (forwarded->value)
            self->held_.emplace_back(std::move(forwarded->call),
                                     MessagePtr(sd_bus_message_ref(reply)));
        else
            answer(forwarded->call.get(), reply);
        self->releaseWhenDue();
        return 0;
    }

    static int onCall(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<LateKeyring*>(data);
        if (!sd_bus_message_is_method_call(message, nullptr, nullptr))
            return 0;
        const std::string member = sd_bus_message_get_member(message);
        if (member == "Hello")
            return sd_bus_reply_method_return(message, "s", ":1.4242") < 0 ? -1 : 1;
        {
            std::lock_guard lock(self->mutex_);
            ++self->calls_[member];
        }
        sd_bus_message* raw = nullptr;
        const char* destination = sd_bus_message_get_destination(message);
        if (sd_bus_message_new_method_call(
                self->upstream_.get(), &raw, destination, sd_bus_message_get_path(message),
                sd_bus_message_get_interface(message), member.c_str()) < 0)
            return -1;
        MessagePtr call(raw);
        sd_bus_message_set_auto_start(call.get(), 0);
        if (sd_bus_message_rewind(message, 1) < 0 ||
            sd_bus_message_copy(call.get(), message, 1) < 0)
            return -1;
        const bool value = member == "GetSecrets";
        auto* forwarded = new Forwarded{self, MessagePtr(sd_bus_message_ref(message)), value};
        sd_bus_slot* slot = nullptr;
        if (sd_bus_call_async(self->upstream_.get(), &slot, call.get(), onAnswer, forwarded, 0) <
            0) {
            delete forwarded;
            return -1;
        }
        sd_bus_slot_set_destroy_callback(slot,
                                         [](void* data) { delete static_cast<Forwarded*>(data); });
        sd_bus_slot_set_floating(slot, 1);
        sd_bus_slot_unref(slot);
        if (value)
            ++self->asked_;
        return 1;
    }

    // Once every request waiting has its answer from the keyring, and as many wait as are due,
    // they all go.
    void releaseWhenDue() {
        const std::size_t waiting = asked_ - answered_;
        const std::size_t due =
            std::min(window_, expected_ > answered_ ? expected_ - answered_ : 0);
        if (held_.empty() || held_.size() != waiting || waiting < due)
            return;
        for (auto& [call, reply] : held_)
            answer(call.get(), reply.get());
        answered_ += held_.size();
        held_.clear();
        ++rounds_;
    }

    void serve(sd_bus* downstream, const std::atomic<bool>& stop) {
        sd_bus* raw = nullptr;
        if (upstreamAddress_.empty() || sd_bus_new(&raw) < 0)
            return;
        upstream_.reset(raw);
        if (sd_bus_set_address(upstream_.get(), upstreamAddress_.c_str()) < 0 ||
            sd_bus_set_bus_client(upstream_.get(), 1) < 0 || sd_bus_start(upstream_.get()) < 0)
            return;
        while (!stop) {
            bool busy = false;
            for (sd_bus* bus : {downstream, upstream_.get()}) {
                int r = sd_bus_process(bus, nullptr);
                if (r < 0)
                    return;
                busy = busy || r > 0;
            }
            if (busy)
                continue;
            pollfd fds[2];
            int k = 0;
            for (sd_bus* bus : {downstream, upstream_.get()})
                fds[k++] = {sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0};
            poll(fds, 2, 50);
        }
        // Calls still on their way are dropped with the buses.
        held_.clear();
        upstream_.reset();
    }

    const std::size_t expected_;
    const std::size_t window_;
    const std::string upstreamAddress_;
    BusPtr upstream_;
    // Requests for values, and the answers they got; their answers held back.
    std::size_t asked_ = 0;
    std::size_t answered_ = 0;
    std::vector<std::pair<MessagePtr, MessagePtr>> held_;
    std::atomic<std::size_t> rounds_{0};
    mutable std::mutex mutex_;
    std::map<std::string, std::size_t> calls_;
    OneClientBus bus_{"late-keyring", onCall, this,
                      [this](sd_bus* bus, const std::atomic<bool>& stop) { serve(bus, stop); }};
};

} // namespace orrindel::test
