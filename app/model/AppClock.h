#pragma once

#include "core/store/Date.h"

namespace orrindel {

// The application's two clocks. Wall time dates what the user reads; boot time measures every
// deadline the user's safety depends on (the idle lock, clearing the clipboard, the drag
// record), because it keeps counting while the computer sleeps, unlike Qt's timers and
// steady_clock.
class AppClock {
  public:
    virtual ~AppClock() = default;

    virtual Date now() const = 0;
    // Seconds since the computer started, including time spent asleep.
    virtual double bootTime() const = 0;
};

} // namespace orrindel
