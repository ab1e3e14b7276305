#pragma once

#include "core/store/Date.h"

#include <QString>

namespace orrindel {

// A past moment relative to now, in named words where there are some: "now", "5 minutes ago",
// "yesterday", "last week", "3 months ago".
QString relativeDate(Date date, Date now);

// The full date and time, for help texts: "Monday, 14 December 2026 at 12:05:09".
QString fullDate(Date date);

} // namespace orrindel
