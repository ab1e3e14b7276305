#pragma once

// Deadlines on the boot-time clock of a FakeClock: a wake-up fires when the test calls
// `fireDue` after moving the clock, whether the time passed awake (ManualScheduler::advance)
// or asleep (FakeClock::advance alone). That is what a boot-time timer does when the computer
// wakes.

#include "app/model/Scheduler.h"
#include "tests/app/support/FakeServices.h"

#include <functional>
#include <memory>

namespace orrindel::fakes {

class FakeDeadlines : public Scheduler {
  public:
    explicit FakeDeadlines(const FakeClock& clock) : clock_(clock), start_(clock.bootTime()) {}

    std::unique_ptr<ScheduledWake> after(double seconds, std::function<void()> fire) override {
        // Counted from the clock's boot time, also when fireDue has not caught up with it.
        return timers_.after(seconds + lag(), std::move(fire));
    }
    // Fires, in order, every wake-up due by the clock's boot time.
    void fireDue() { timers_.advance(lag()); }
    int pending() const { return timers_.pending(); }

  private:
    double lag() const { return clock_.bootTime() - start_ - timers_.elapsed(); }

    const FakeClock& clock_;
    double start_;
    // Its own time follows the clock's boot time.
    ManualScheduler timers_;
};

} // namespace orrindel::fakes
