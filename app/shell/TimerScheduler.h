#pragma once

#include "app/model/Scheduler.h"

namespace orrindel {

// Qt timers of the calling thread's event loop.
class TimerScheduler : public Scheduler {
  public:
    std::unique_ptr<ScheduledWake> after(double seconds, std::function<void()> fire) override;
};

} // namespace orrindel
