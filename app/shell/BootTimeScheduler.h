#pragma once

#include "app/model/Scheduler.h"

namespace orrindel {

// Wake-ups measured on the boot-time clock (CLOCK_BOOTTIME), which keeps counting while the
// computer sleeps: a deadline that passed during sleep fires as soon as the computer wakes.
// Qt's timers stop during sleep, so every deadline the user's safety depends on (the idle lock,
// clearing a copied value) runs on this one. Needs the calling thread's event loop.
class BootTimeScheduler : public Scheduler {
  public:
    std::unique_ptr<ScheduledWake> after(double seconds, std::function<void()> fire) override;
};

} // namespace orrindel
