#pragma once

#include <string>

namespace orrindel {

// A secret's name as the tool shows it. A name that isn't a variable name can hold anything, so
// it is escaped (backslash, control characters, bytes that aren't UTF-8) to stay on its own line.
std::string displayName(const std::string& name);

// Any text escaped that way, whatever it holds.
std::string escapedText(const std::string& name);

} // namespace orrindel
