#pragma once

#include <functional>
#include <memory>

namespace orrindel {

// A pending wake-up; destroying it cancels the wake-up if it has not fired yet.
class ScheduledWake {
  public:
    virtual ~ScheduledWake() = default;
};

// Wakes the calling thread after a delay measured on a monotonic clock.
class Scheduler {
  public:
    virtual ~Scheduler() = default;

    // fire runs once, on the thread that called after, unless the handle is destroyed first.
    virtual std::unique_ptr<ScheduledWake> after(double seconds, std::function<void()> fire) = 0;
};

} // namespace orrindel
