#pragma once

#include <string>
#include <string_view>

namespace orrindel {

// The text between single quotes, each single quote inside written as '\'' (end the quoting, an
// escaped quote, quote again): one word for a POSIX shell, whatever it holds.
std::string singleQuoted(std::string_view text);

// One word for bash and zsh that shows everything it stands for, for a command the user reads,
// copies and runs: singleQuoted when every character shows as itself, else the text between $'
// and ' with a backslash before each backslash and single quote, and each byte of a control or
// hidden character, or of bytes that aren't UTF-8, as "\x" and two hexadecimal digits. Apart from
// its backslashes it holds nothing escapedText would change.
std::string visiblyQuoted(std::string_view text);

// The text itself when every character is plainly safe in a shell word, else singleQuoted.
std::string shellQuoted(std::string_view text);

} // namespace orrindel
