#pragma once

#include "core/store/Date.h"

#include <ctime>

namespace orrindel {

enum class CalendarZone { utc, local };

// The calendar fields of the whole second a date falls in: a fraction is dropped, never rounded
// up, so a name or a JSON date never shows a second that has not begun yet.
std::tm calendarFields(Date date, CalendarZone zone);

} // namespace orrindel
