#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orrindel::unicode {

// The Unicode functions that need ICU, as the tool's Unicode library hands them to the run
// library, which loads it only when a name or value is not plain ASCII.
struct Functions {
    std::vector<std::string_view> (*graphemes)(std::string_view);
    std::size_t (*graphemeCount)(std::string_view);
    std::string (*upper)(std::string_view);
    std::string (*lower)(std::string_view);
    bool (*isWhitespaceOrNewline)(char32_t);
    bool (*isInvisible)(char32_t);
    std::string (*trimWhitespace)(std::string_view);
    std::string (*nfcOfValidUtf8)(std::string_view);
};

inline constexpr const char* functionsLibrary = "liborrindel_unicode.so";
inline constexpr const char* functionsEntry = "orrindel_unicode_functions";

} // namespace orrindel::unicode
