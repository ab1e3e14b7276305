#pragma once

#include <optional>
#include <string>

namespace orrindel {

// The login shell of this process's user in the user database; none when there is no entry or
// it names no shell.
std::optional<std::string> currentLoginShell();

} // namespace orrindel
