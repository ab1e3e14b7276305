#pragma once

#include <string>

namespace orrindel {

// A secret's name as the tool shows it. A name that isn't a variable name can hold anything, so
// it is escaped (backslash, control characters, hidden characters, bytes that aren't UTF-8) to
// stay on its own line and show what it holds.
std::string displayName(const std::string& name);

// Any text escaped that way, whatever it holds.
std::string escapedText(const std::string& name);

// Characters that break a line or hide in it as the ASCII controls do, or turn the text around
// them: the C1 controls (U+0085, the next line, among them), the line and paragraph separators,
// the zero-width space and no-break space (U+FEFF), and the bidirectional marks, embeddings,
// overrides and isolates.
bool isHiddenCharacter(char32_t scalar);

// UTF-8 text with each hidden character as a "\u" escape and everything else as it is, for JSON
// strings, where that escape means the same character.
std::string withHiddenCharactersEscaped(const std::string& utf8Text);

} // namespace orrindel
