#include "core/tool/DisplayName.h"

#include "core/platform/Utf8.h"
#include "core/store/NameRule.h"

namespace orrindel {
namespace {

constexpr char hex[] = "0123456789abcdef";

// "\u" and four hexadecimal digits, lower case.
std::string unicodeEscape(char32_t scalar) {
    std::string escape = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        escape += hex[(scalar >> shift) & 0xF];
    return escape;
}

// The text with each hidden character escaped and every other one as `other` appends it.
template <class Other> std::string escapingHidden(std::string_view text, Other other) {
    std::string shown;
    for (std::size_t k = 0; k < text.size();) {
        auto [scalar, length] = utf8ScalarAt(text, k);
        if (isHiddenCharacter(scalar))
            shown += unicodeEscape(scalar);
        else
            other(shown, text.substr(k, length));
        k += length;
    }
    return shown;
}

} // namespace

std::string displayName(const std::string& name) {
    if (NameRule::isValidVariableName(name))
        return name;
    return escapedText(name);
}

bool isHiddenCharacter(char32_t scalar) {
    return (scalar >= 0x80 && scalar <= 0x9F) || scalar == 0x061C || scalar == 0x200B ||
           scalar == 0x200E || scalar == 0x200F || scalar == 0x2028 || scalar == 0x2029 ||
           (scalar >= 0x202A && scalar <= 0x202E) || (scalar >= 0x2066 && scalar <= 0x2069) ||
           scalar == 0xFEFF;
}

std::string escapedText(const std::string& name) {
    return escapingHidden(lossyUtf8(name), [](std::string& shown, std::string_view character) {
        char c = character.front();
        auto byte = static_cast<unsigned char>(c);
        if (character.size() > 1)
            shown += character;
        else if (c == '\\')
            shown += "\\\\";
        else if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else if (byte < 0x20 || byte == 0x7F)
            shown += {'\\', 'x', hex[byte >> 4], hex[byte & 0xF]};
        else
            shown += c;
    });
}

std::string withHiddenCharactersEscaped(const std::string& utf8Text) {
    return escapingHidden(
        utf8Text, [](std::string& shown, std::string_view character) { shown += character; });
}

} // namespace orrindel
