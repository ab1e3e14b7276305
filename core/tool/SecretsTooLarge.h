#pragma once

#include "core/tool/Environment.h"

#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// Why the kernel refused to start a run's command as too large (E2BIG: what it counts of the
// arguments and the environment together passes its limit, which the stack limit decides), when
// the run's secrets are what made it so: without them the rest would pass any kernel's limit.
// `secrets` holds the run's variables as they enter the environment, `rest` the environment the
// command would get without them, `path` and `arguments` what was started. Nothing when the rest
// is too large to tell: the kernel may refuse the rest alone.
std::optional<std::string> secretsTooLarge(const std::string& project, const Environment& secrets,
                                           const Environment& rest, const std::string& path,
                                           const std::vector<std::string>& arguments);

} // namespace orrindel
