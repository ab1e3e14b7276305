#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrindel::TagRule {

inline constexpr std::string_view hint =
    "Tags use lowercase letters, digits, dashes and underscores, up to 32 characters.";
inline constexpr std::size_t maximumLength = 32;

// The stored form of a typed tag, or nothing when it is refused.
std::optional<std::string> normalizeTag(std::string_view tag);
// Refused tags dropped, duplicates merged, sorted.
std::vector<std::string> normalizeTags(const std::vector<std::string>& tags);

} // namespace orrindel::TagRule
