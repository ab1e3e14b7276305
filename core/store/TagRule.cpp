/*
 * Brings typed tags to one stored form, so that "  #Work " and "work" merge into a single "work".
 */
#include "core/store/TagRule.h"

#include "core/store/StringOrder.h"
#include "core/store/Unicode.h"

#include <algorithm>
#include <set>

namespace orrindel::TagRule {

std::optional<std::string> normalizeTag(std::string_view tag) {
    std::string result = unicode::lower(unicode::trimWhitespace(tag));
    // Trimming comes first so that a # after leading spaces is found. Only one is removed: "##a"
    // becomes "#a", which the character check refuses.
    if (result.starts_with("#"))
        result.erase(0, 1);
    auto length = unicode::graphemeCount(result);
    if (length < 1 || length > maximumLength)
        return std::nullopt;
    bool allowed = std::all_of(result.begin(), result.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
    if (!allowed)
        return std::nullopt;
    return result;
}

std::vector<std::string> normalizeTags(const std::vector<std::string>& tags) {
    // The set's NameLess order both merges duplicates and sorts the result.
    std::set<std::string, NameLess> unique;
    for (const auto& tag : tags)
        if (auto normalized = normalizeTag(tag))
            unique.insert(*normalized);
    return {unique.begin(), unique.end()};
}

} // namespace orrindel::TagRule
