#pragma once

#include "core/files/ImportResult.h"

#include <string_view>

namespace orrindel::EnvImporter {

// Reason texts of refused lines, as the user reads them.
inline constexpr std::string_view noEqualsSign = "no = sign";
inline constexpr std::string_view invalidName = "invalid name, use UPPER_CASE";
inline constexpr std::string_view unterminatedQuote = "unterminated quote";
inline constexpr std::string_view textAfterQuote = "unexpected text after closing quote";
inline constexpr std::string_view emptyValue = "empty value";

// Reads .env text the way an import would store it. Characters are grapheme clusters; every
// newline character ends a line. Never fails; refused lines are reported in `skipped`.
ImportResult parse(std::string_view text);

} // namespace orrindel::EnvImporter
