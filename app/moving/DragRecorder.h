#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace orrindel {

// The last drag this application started: its payload and the boot-clock time it started, so
// that a drop can tell its own fresh drags from anything else. The drag source sets it; a drop
// takes it.
class DragRecorder {
  public:
    void record(std::string payload, double bootTime) {
        std::lock_guard guard(lock_);
        latest_ = std::make_pair(std::move(payload), bootTime);
    }
    // The time of the recorded drag when it carries exactly this payload, which is then used
    // up; nothing (and the record stays) otherwise.
    std::optional<double> take(const std::string& payload) {
        std::lock_guard guard(lock_);
        if (!latest_ || latest_->first != payload)
            return std::nullopt;
        double time = latest_->second;
        latest_.reset();
        return time;
    }
    bool holdsDrag() const {
        std::lock_guard guard(lock_);
        return latest_.has_value();
    }

  private:
    mutable std::mutex lock_;
    std::optional<std::pair<std::string, double>> latest_;
};

} // namespace orrindel
