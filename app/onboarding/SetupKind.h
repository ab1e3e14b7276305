#pragma once

#include <optional>
#include <string_view>

namespace orrindel {

// The computer's role in setup. Stored as "firstMac" or "additionalMac", the names settings
// have always held; no kind means the user has not answered yet, and every onboarding rule then
// treats the computer as a first one.
enum class SetupKind {
    // The user's first computer with the application: secrets are added here.
    firstComputer,
    // Another computer of the same user: the secrets arrive from the first one, and changes
    // are paused until the user confirms they are here.
    additionalComputer,
};

std::string_view rawValue(SetupKind kind);
// Exactly a stored name gives its kind; any other text gives none.
std::optional<SetupKind> setupKindFromRaw(std::string_view text);

} // namespace orrindel
