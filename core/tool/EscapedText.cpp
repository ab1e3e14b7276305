#include "core/tool/EscapedText.h"

#include "core/platform/Utf8.h"
#include "core/store/Unicode.h"

#include <string_view>

namespace orrindel {
namespace {

constexpr char hex[] = "0123456789abcdef";
constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// The last `digits` hexadecimal digits of the value, lower case.
std::string hexDigits(char32_t value, int digits) {
    std::string text;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        text += hex[(value >> shift) & 0xF];
    return text;
}

// "\u" and four digits; beyond U+FFFF, "\U" and eight, so that one escape is one character.
std::string textEscape(char32_t scalar) {
    if (scalar > 0xFFFF)
        return "\\U" + hexDigits(scalar, 8);
    return "\\u" + hexDigits(scalar, 4);
}

// JSON's "\u" escape, which holds four digits: beyond U+FFFF the character's UTF-16 surrogate
// pair, as JSON writes it.
std::string jsonEscape(char32_t scalar) {
    if (scalar <= 0xFFFF)
        return "\\u" + hexDigits(scalar, 4);
    char32_t offset = scalar - 0x10000;
    return "\\u" + hexDigits(0xD800 + (offset >> 10), 4) + "\\u" +
           hexDigits(0xDC00 + (offset & 0x3FF), 4);
}

// The text with each hidden character as `escape` writes it and every other character, or
// sequence of bytes that isn't UTF-8 (given as U+FFFD), as `other` appends it.
template <class Escape, class Other>
std::string escapingHidden(std::string_view text, Escape escape, Other other) {
    std::string shown;
    for (std::size_t k = 0; k < text.size();) {
        auto [scalar, length] = utf8ScalarAt(text, k);
        if (isHiddenCharacter(scalar))
            shown += escape(scalar);
        else
            other(shown, scalar, text.substr(k, length));
        k += length;
    }
    return shown;
}

void appendByteEscape(std::string& shown, char c) {
    auto byte = static_cast<unsigned char>(c);
    shown += {'\\', 'x', hex[byte >> 4], hex[byte & 0xF]};
}

} // namespace

bool isHiddenCharacter(char32_t scalar) {
    // Nothing in ASCII; asking ICU only beyond it keeps plain text from loading it in a run.
    if (scalar < 0x80)
        return false;
    return scalar <= 0x9F || scalar == 0x2028 || scalar == 0x2029 || unicode::isInvisible(scalar);
}

std::string escapedText(const std::string& text) {
    return escapingHidden(text, textEscape,
                          [](std::string& shown, char32_t scalar, std::string_view bytes) {
                              if (scalar == 0xFFFD && bytes != replacementCharacter) {
                                  for (char c : bytes)
                                      appendByteEscape(shown, c);
                                  return;
                              }
                              if (bytes.size() > 1) {
                                  shown += bytes;
                                  return;
                              }
                              const char c = bytes.front();
                              const auto byte = static_cast<unsigned char>(c);
                              if (c == '\\')
                                  shown += "\\\\";
                              else if (c == '\n')
                                  shown += "\\n";
                              else if (c == '\r')
                                  shown += "\\r";
                              else if (c == '\t')
                                  shown += "\\t";
                              else if (byte < 0x20 || byte == 0x7F)
                                  appendByteEscape(shown, c);
                              else
                                  shown += c;
                          });
}

std::string withHiddenCharactersEscaped(const std::string& utf8Text) {
    return escapingHidden(utf8Text, jsonEscape,
                          [](std::string& shown, char32_t scalar, std::string_view bytes) {
                              if (scalar == 0x7F)
                                  shown += jsonEscape(scalar);
                              else
                                  shown += bytes;
                          });
}

} // namespace orrindel
