#pragma once

#include "core/tool/EscapedText.h"

#include <string>

namespace orrindel {

// A secret's name as the tool shows it. A name that isn't a variable name can hold anything, so
// it is escaped (escapedText) to stay on its own line and show what it holds.
std::string displayName(const std::string& name);

} // namespace orrindel
