#pragma once

#include "core/store/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace orrindel::isodate {

// The date down to whole seconds (the floor of its seconds since 1970).
Date wholeSeconds(Date date);
// "2025-01-31T14:05:09Z": UTC, whole seconds, always 20 characters.
std::string format(Date date);
// Only the form that `format` writes; fractional seconds or other zones give nothing.
std::optional<Date> parse(std::string_view text);

} // namespace orrindel::isodate
