#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orrindel {

// The shortest backup password, in characters as the user sees them.
constexpr std::size_t minimumPasswordLength = 12;

// Whether a typed backup password is long enough: counted in grapheme clusters after NFC.
bool isLongEnoughPassword(std::string_view password);

// What is wrong with a new password and its repetition, checked the way the controller checks
// them: too short first, then different (compared under canonical equivalence); none when fine.
std::optional<std::string> newPasswordProblem(std::string_view password, std::string_view again);

} // namespace orrindel
