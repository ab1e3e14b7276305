#pragma once

#include <string>
#include <string_view>

namespace orrindel {

// Removes spaces and tabs at both ends; line breaks stay. How the model trims typed names and
// the search field.
inline std::string trimBlanks(std::string_view text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace orrindel
