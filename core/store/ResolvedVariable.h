/*
 * Describes a variable together with where it came from, and converts that origin to text and
 * back.
 */
#pragma once

#include "core/store/Bytes.h"
#include "core/store/SecretMetadata.h"

#include <optional>
#include <string>
#include <string_view>

namespace orrindel {

// One variable a project sees, ready for a run or an export.
struct ResolvedVariable {
    enum class Source { project, shared };

    std::string name;
    Bytes value;
    SecretMetadata metadata;
    Source source = Source::project;
    // Set when a project's own secret replaces a shared one of the same name.
    bool overridesShared = false;

    friend bool operator==(const ResolvedVariable&, const ResolvedVariable&) = default;
};

inline std::string_view toString(ResolvedVariable::Source s) {
    return s == ResolvedVariable::Source::project ? "project" : "shared";
}
// Matches exactly, including case; any other text gives nothing, so the caller must handle an
// unknown origin.
inline std::optional<ResolvedVariable::Source> sourceFromString(std::string_view s) {
    if (s == "project")
        return ResolvedVariable::Source::project;
    if (s == "shared")
        return ResolvedVariable::Source::shared;
    return std::nullopt;
}

} // namespace orrindel
