#include "core/store/NameRule.h"

#include "core/store/Project.h"
#include "core/store/Unicode.h"

#include <algorithm>

namespace orrindel::NameRule {
namespace {

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Every allowed character is a single ASCII scalar, so a byte outside the allowed set means a
// character that is not allowed (a non-ASCII letter, a letter with a combining mark, CR LF).
bool projectCharactersValid(std::string_view name) {
    if (name.empty())
        return false;
    if (!isLower(name[0]) && !isDigit(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return isLower(c) || isDigit(c) || c == '-'; });
}

// As the platform's path functions do it: the extension follows the last dot, which must be
// neither the first nor the last character.
std::string deletingPathExtension(std::string_view name) {
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return std::string(name);
    return std::string(name.substr(0, dot));
}

} // namespace

bool isValidVariableName(std::string_view name) {
    if (name.empty())
        return false;
    if (!isUpper(name[0]) && name[0] != '_')
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return isUpper(c) || isDigit(c) || c == '_'; });
}

bool isValidProjectName(std::string_view name) {
    return projectCharactersValid(name) && !Project::reservedNames().contains(std::string(name));
}

bool isValidNewProjectName(std::string_view name) {
    return projectCharactersValid(name) && !Project::reservedNewNames().contains(std::string(name));
}

std::string suggestedVariableName(std::string_view fileName) {
    if (fileName.starts_with("AuthKey_") && fileName.ends_with(".p8"))
        return "ASC_KEY_PATH";
    std::string stem;
    bool dotFile = fileName.starts_with(".") && fileName.find('.', 1) == std::string_view::npos;
    if (!dotFile)
        stem = deletingPathExtension(fileName);

    std::string result;
    // The graphemes are views into the upper-cased text, which must outlive the loop.
    const std::string upper = unicode::upper(stem);
    for (auto character : unicode::graphemes(upper)) {
        bool keep = character.size() == 1 && (isUpper(character[0]) || isDigit(character[0]));
        result += keep ? character[0] : '_';
    }
    if (std::all_of(result.begin(), result.end(), [](char c) { return c == '_'; }))
        result = "FILE";
    if (isDigit(result[0]))
        result.insert(result.begin(), '_');
    return result + "_PATH";
}

} // namespace orrindel::NameRule
