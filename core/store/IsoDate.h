#pragma once

#include "core/store/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace orrindel::isodate {

// The date down to whole seconds (the floor of its seconds since 1970).
Date wholeSeconds(Date date);
// "2025-01-31T14:05:09Z": UTC, whole seconds, always 20 characters. Nothing for a date outside
// the years 1 to 9999, which the four-digit year can't say.
std::optional<std::string> format(Date date);
// Only the form that `format` writes; fractional seconds, other zones and dates that don't
// exist give nothing.
std::optional<Date> parse(std::string_view text);

} // namespace orrindel::isodate
