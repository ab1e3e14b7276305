#pragma once

#include <string>
#include <string_view>

namespace orrindel {

// The text between single quotes, each single quote inside written as '\'' (end the quoting, an
// escaped quote, quote again): one word for a POSIX shell, whatever it holds.
std::string singleQuoted(std::string_view text);

// The text itself when every character is plainly safe in a shell word, else singleQuoted.
std::string shellQuoted(std::string_view text);

} // namespace orrindel
