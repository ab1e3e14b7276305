#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orrindel::unicode {

// Extended grapheme clusters of UTF-8 text, each as its UTF-8 bytes.
std::vector<std::string_view> graphemes(std::string_view text);
std::size_t graphemeCount(std::string_view text);
// Full case mapping (one character may become several), locale-independent.
std::string upper(std::string_view text);
std::string lower(std::string_view text);
// Unicode category Z, U+0009 to U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t scalar);
std::string trimWhitespace(std::string_view text);
// Default-ignorable code points and format characters (general category Cf): they show as
// nothing, or change how the text around them shows.
bool isInvisible(char32_t scalar);
bool isValidUtf8(std::string_view text);
// The NFC form of valid UTF-8 text (the text itself should normalisation fail).
std::string nfcOfValidUtf8(std::string_view text);

} // namespace orrindel::unicode
