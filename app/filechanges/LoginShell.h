#pragma once

#include <optional>
#include <string>

namespace orrindel {

// The login shell of the current user's entry in the password database; none without an entry
// or with an empty shell field.
std::optional<std::string> currentLoginShell();

} // namespace orrindel
