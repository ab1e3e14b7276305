#pragma once

#include "core/files/EditScript.h"

#include <cstddef>
#include <optional>

namespace orrindel {

// Myers' greedy O(ND) difference of `a` and `b`, with exactly the edit script of the published
// search that keeps the V array of every D and walks back from the end; in memory linear in
// N + M + D. Nothing when finding the number of differences would take more than `workLimit`
// steps (a diagonal visited or a pair of lines compared); the script then costs at most a few
// times that again.
std::optional<EditScript> greedyScript(LineNumbers a, LineNumbers b, std::size_t workLimit);

} // namespace orrindel
