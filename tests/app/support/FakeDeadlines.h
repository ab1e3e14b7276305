#pragma once

// Deadlines on the boot-time clock of a FakeClock: a wake-up fires when the test calls
// `fireDue` after moving the clock, whether the time passed awake (ManualScheduler::advance)
// or asleep (FakeClock::advance alone). That is what a boot-time timer does when the computer
// wakes.

#include "app/model/Scheduler.h"
#include "tests/app/support/FakeServices.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace orrindel::fakes {

class FakeDeadlines : public Scheduler {
  public:
    explicit FakeDeadlines(const FakeClock& clock) : clock_(clock) {}

    std::unique_ptr<ScheduledWake> after(double seconds, std::function<void()> fire) override {
        auto alive = std::make_shared<bool>(true);
        entries_.push_back(
            {clock_.bootTime() + std::max(seconds, 0.0), next_++, std::move(fire), alive});
        return std::make_unique<Handle>(alive);
    }

    // Fires, in order, every wake-up due by the clock's boot time; a wake-up may schedule or
    // cancel others.
    void fireDue() {
        for (;;) {
            std::erase_if(entries_, [](const Entry& e) { return !*e.alive; });
            auto due = std::min_element(
                entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
                    return a.due != b.due ? a.due < b.due : a.order < b.order;
                });
            if (due == entries_.end() || due->due > clock_.bootTime())
                return;
            Entry entry = std::move(*due);
            entries_.erase(due);
            *entry.alive = false;
            entry.fire();
        }
    }

    int pending() const {
        return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                              [](const Entry& e) { return *e.alive; }));
    }

  private:
    struct Entry {
        double due;
        long order;
        std::function<void()> fire;
        std::shared_ptr<bool> alive;
    };
    class Handle : public ScheduledWake {
      public:
        explicit Handle(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
        ~Handle() override { *alive_ = false; }

      private:
        std::shared_ptr<bool> alive_;
    };

    const FakeClock& clock_;
    std::vector<Entry> entries_;
    long next_ = 0;
};

} // namespace orrindel::fakes
