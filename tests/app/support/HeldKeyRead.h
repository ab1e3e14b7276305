#pragma once

#include "core/store/RawItem.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace orrindel::testing {

// The backup key's read as a busy keyring answers it: held until the test lets it go. A caller
// that waits for it on the main thread, where the test would let it go, would hang the test;
// after `deadline` the read answers anyway, and `answeredByDeadline` tells so.
class HeldKeyRead {
  public:
    explicit HeldKeyRead(std::chrono::seconds deadline = std::chrono::seconds(60))
        : state_(std::make_shared<State>()) {
        state_->deadline = deadline;
    }
    // A read still held ends with the test.
    ~HeldKeyRead() { release(); }
    HeldKeyRead(const HeldKeyRead&) = delete;
    HeldKeyRead& operator=(const HeldKeyRead&) = delete;

    // The read, for BackupController::Setup::keyItem; it may be called on any thread.
    std::function<std::optional<RawItem>()> read() const {
        return [state = state_] {
            std::unique_lock lock(state->mutex);
            state->started = true;
            if (!state->released.wait_for(lock, state->deadline, [&] { return state->letGo; }))
                state->byDeadline = true;
            state->answered = true;
            return state->answer;
        };
    }

    // What the read answers once let go.
    void answerWith(std::optional<RawItem> item) {
        std::lock_guard lock(state_->mutex);
        state_->answer = std::move(item);
    }
    void release() {
        {
            std::lock_guard lock(state_->mutex);
            state_->letGo = true;
        }
        state_->released.notify_all();
    }
    bool started() const {
        std::lock_guard lock(state_->mutex);
        return state_->started;
    }
    bool answered() const {
        std::lock_guard lock(state_->mutex);
        return state_->answered;
    }
    bool answeredByDeadline() const {
        std::lock_guard lock(state_->mutex);
        return state_->byDeadline;
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable released;
        std::chrono::seconds deadline{};
        std::optional<RawItem> answer;
        bool letGo = false;
        bool started = false;
        bool answered = false;
        bool byDeadline = false;
    };
    std::shared_ptr<State> state_;
};

} // namespace orrindel::testing
