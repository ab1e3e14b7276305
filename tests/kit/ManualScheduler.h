#pragma once

// The kit's tests drive their timers with the model's hand-driven scheduler.
#include "kit/Delay.h"
#include "tests/app/support/FakeServices.h"

namespace orrindel::testing {

using ManualScheduler = fakes::ManualScheduler;

inline kit::Delay delayOn(ManualScheduler& scheduler) {
    return [&scheduler](double seconds, std::function<void()> fire) -> std::shared_ptr<void> {
        return scheduler.after(seconds, std::move(fire));
    };
}

} // namespace orrindel::testing
