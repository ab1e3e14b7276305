#pragma once

#include "app/model/AppClock.h"

namespace orrindel {

// The system's clocks: the real-time clock and CLOCK_BOOTTIME.
class SystemClock : public AppClock {
  public:
    Date now() const override;
    double bootTime() const override;
};

} // namespace orrindel
