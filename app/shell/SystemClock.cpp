/*
 * Reads the wall clock for dates and the boot clock for elapsed time.
 */
#include "app/shell/SystemClock.h"

#include <ctime>

namespace orrindel {

Date SystemClock::now() const {
    return Date::now();
}

// Seconds since boot, including time suspended; 5 s and 250000000 ns give 5.25.
double SystemClock::bootTime() const {
    timespec time{};
    clock_gettime(CLOCK_BOOTTIME, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

} // namespace orrindel
