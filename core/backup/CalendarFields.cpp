/*
 * Splits a date into UTC or local calendar fields through the reentrant C calls.
 */
#include "core/backup/CalendarFields.h"

#include <cmath>

namespace orrindel {

std::tm calendarFields(Date date, CalendarZone zone) {
    // A bare cast would move -0.5 up to 0; floor gives -1.
    const auto seconds = static_cast<std::time_t>(std::floor(date.unixSeconds()));
    std::tm fields{};
    if (zone == CalendarZone::utc)
        ::gmtime_r(&seconds, &fields);
    else
        ::localtime_r(&seconds, &fields);
    return fields;
}

} // namespace orrindel
