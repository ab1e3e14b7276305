#pragma once

#include <string>
#include <string_view>

namespace orrindel::NameRule {

inline constexpr std::string_view variableNameHint =
    "Use UPPER_CASE letters, digits and underscores, not starting with a digit.";
inline constexpr std::string_view projectNameHint =
    "Use lowercase letters, digits and dashes, starting with a letter or digit.";

bool isValidVariableName(std::string_view name);
bool isValidProjectName(std::string_view name);
bool isValidNewProjectName(std::string_view name);
inline bool isValidProjectNameEntry(std::string_view name) {
    return isValidProjectName(name);
}
inline bool isValidNewProjectNameEntry(std::string_view name) {
    return isValidNewProjectName(name);
}

// A variable name for a file the user picked as a secret's value; always valid.
std::string suggestedVariableName(std::string_view fileName);

} // namespace orrindel::NameRule
