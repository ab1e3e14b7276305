#pragma once

#include <string>

namespace orrindel {

// A secret's name as the tool shows it. A name that isn't a variable name can hold anything, so
// it is escaped (backslash, control characters, hidden characters, bytes that aren't UTF-8) to
// stay on its own line and show what it holds.
std::string displayName(const std::string& name);

// Any text escaped that way, whatever it holds. A hidden character is "\u" and four hexadecimal
// digits, or "\U" and eight beyond U+FFFF.
std::string escapedText(const std::string& name);

// Characters that break a line or hide in it as the ASCII controls do, or turn the text around
// them: the C1 controls (U+0085, the next line, among them), the line and paragraph separators,
// and every default-ignorable code point and format character (zero-width characters, the
// bidirectional marks, embeddings, overrides and isolates, variation selectors, tags, fillers).
bool isHiddenCharacter(char32_t scalar);

// UTF-8 text with each hidden character as a "\u" escape (beyond U+FFFF, its UTF-16 surrogate
// pair) and everything else as it is, for JSON strings, where that escape means the same
// character.
std::string withHiddenCharactersEscaped(const std::string& utf8Text);

} // namespace orrindel
