#pragma once

#include "app/model/Scheduler.h"
#include "kit/Delay.h"

namespace orrindel {

// The kit's components wait on the application's scheduler. `scheduler` must outlive them.
inline kit::Delay delayOn(Scheduler& scheduler) {
    return [&scheduler](double seconds, std::function<void()> fire) -> std::shared_ptr<void> {
        return scheduler.after(seconds, std::move(fire));
    };
}

} // namespace orrindel
