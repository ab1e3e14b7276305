#include "core/tool/DisplayName.h"

#include "core/platform/Utf8.h"
#include "core/store/NameRule.h"

namespace orrindel {
namespace {

constexpr char hex[] = "0123456789abcdef";

// The length of the UTF-8 sequence at the start of valid UTF-8 text that is a line or paragraph
// separator, a C1 control (U+0085, the next line, among them) or the zero-width space, which
// break a line or hide in it as the ASCII controls do; 0 for anything else.
std::size_t hiddenBreakLength(std::string_view text, char32_t& scalar) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    if (text.size() >= 2 && byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) {
        scalar = byte(1);
        return 2;
    }
    if (text.size() >= 3 && byte(0) == 0xE2 && byte(1) == 0x80 &&
        (byte(2) == 0xA8 || byte(2) == 0xA9 || byte(2) == 0x8B)) {
        scalar = 0x2000 + (byte(2) & 0x3F);
        return 3;
    }
    return 0;
}

} // namespace

std::string displayName(const std::string& name) {
    if (NameRule::isValidVariableName(name))
        return name;
    return escapedText(name);
}

std::string escapedText(const std::string& name) {
    std::string shown;
    const std::string text = lossyUtf8(name);
    for (std::size_t k = 0; k < text.size(); ++k) {
        char c = text[k];
        auto byte = static_cast<unsigned char>(c);
        char32_t scalar = 0;
        if (std::size_t length = hiddenBreakLength(std::string_view(text).substr(k), scalar)) {
            shown += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                shown += hex[(scalar >> shift) & 0xF];
            k += length - 1;
        } else if (c == '\\')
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
    }
    return shown;
}

} // namespace orrindel
