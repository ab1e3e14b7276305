#pragma once

// The queue behind the tests' hand-driven schedulers: wake-ups kept with their due time and
// fired only when a test moves time forward, each at its own time and in order. A wake-up may
// schedule or cancel others, also itself. The schedulers differ only in what time they count:
// their own monotonic seconds, or the wall clock of a fake clock.

#include "app/model/Scheduler.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace orrindel::fakes {

class WakeQueue {
  public:
    std::unique_ptr<ScheduledWake> add(double due, std::function<void()> fire) {
        auto alive = std::make_shared<bool>(true);
        entries_.push_back({due, next_++, std::move(fire), alive});
        return std::make_unique<Handle>(alive);
    }

    // Fires every wake-up due at or before `until`, earliest first (in the order they were
    // added on a tie). Before each one, `moveTo` is given its due time; after it, `settle` runs.
    void fireUntil(double until, const std::function<void(double)>& moveTo,
                   const std::function<void()>& settle = {}) {
        for (;;) {
            std::erase_if(entries_, [](const Entry& e) { return !*e.alive; });
            auto due = std::min_element(
                entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
                    return a.due != b.due ? a.due < b.due : a.order < b.order;
                });
            if (due == entries_.end() || due->due > until)
                return;
            Entry entry = std::move(*due);
            entries_.erase(due);
            moveTo(entry.due);
            *entry.alive = false;
            entry.fire();
            if (settle)
                settle();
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

    std::vector<Entry> entries_;
    long next_ = 0;
};

} // namespace orrindel::fakes
