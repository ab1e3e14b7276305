#pragma once

#include <string>

namespace orrindel {

// Any text as the tool shows what came from outside (a name, a path, an argument), whatever it
// holds, so that it stays on its own line and shows what it holds: a backslash doubled, line
// feed, carriage return and tab as "\n", "\r" and "\t", every other ASCII control and each byte
// that isn't part of UTF-8 as "\x" and two hexadecimal digits, and a hidden character as "\u" and
// four hexadecimal digits, or "\U" and eight beyond U+FFFF.
std::string escapedText(const std::string& text);

// Characters that break a line or hide in it as the ASCII controls do, or turn the text around
// them: the C1 controls (U+0085, the next line, among them), the line and paragraph separators,
// and every default-ignorable code point and format character (zero-width characters, the
// bidirectional marks, embeddings, overrides and isolates, variation selectors, tags, fillers).
bool isHiddenCharacter(char32_t scalar);

// UTF-8 text with delete and each hidden character as a "\u" escape (beyond U+FFFF, its UTF-16
// surrogate pair) and everything else as it is, for JSON text, where that escape means the same
// character and delete can only stand inside a string.
std::string withHiddenCharactersEscaped(const std::string& utf8Text);

} // namespace orrindel
