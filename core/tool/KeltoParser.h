#pragma once

#include "core/tool/KeltoInvocation.h"

#include <string>
#include <vector>

namespace orrindel::KeltoParser {

// The words after the program name to one invocation. Looks only at the shape of the words;
// throws KeltoError with status 2 and the usage text.
KeltoInvocation parse(const std::vector<std::string>& words);

} // namespace orrindel::KeltoParser
