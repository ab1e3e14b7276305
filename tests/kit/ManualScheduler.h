#pragma once

#include "app/model/Scheduler.h"

#include <functional>
#include <memory>
#include <vector>

namespace orrindel::testing {

// Wake-ups on a clock that moves only when the test says so.
class ManualScheduler : public Scheduler {
  public:
    std::unique_ptr<ScheduledWake> after(double seconds, std::function<void()> fire) override {
        auto alive = std::make_shared<bool>(true);
        entries_.push_back({now_ + seconds, std::move(fire), alive});
        return std::make_unique<Handle>(alive);
    }

    // Moves the clock forward, firing what falls due, in order.
    void advance(double seconds) {
        const double until = now_ + seconds;
        for (;;) {
            Entry* next = nullptr;
            for (Entry& e : entries_) {
                if (*e.alive && e.due <= until && (!next || e.due < next->due))
                    next = &e;
            }
            if (!next)
                break;
            now_ = next->due;
            *next->alive = false;
            auto fire = std::move(next->fire);
            fire();
        }
        now_ = until;
        std::erase_if(entries_, [](const Entry& e) { return !*e.alive; });
    }

    int pending() const {
        int n = 0;
        for (const Entry& e : entries_)
            n += *e.alive ? 1 : 0;
        return n;
    }

  private:
    struct Entry {
        double due;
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

    double now_ = 0;
    std::vector<Entry> entries_;
};

} // namespace orrindel::testing
