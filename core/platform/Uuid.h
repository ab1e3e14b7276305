#pragma once

#include <string>

namespace orrindel {

// A new random (version 4) UUID in its canonical upper-case text form: 36 characters.
std::string newUuidString();

} // namespace orrindel
