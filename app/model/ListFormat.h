#pragma once

#include <string>
#include <vector>

namespace orrindel {

// Names joined as the user reads a list in a sentence: "A", "A and B", "A, B, and C".
std::string conjunctionList(const std::vector<std::string>& names);

// "1 secret", "3 secrets".
std::string secretCountText(long long count);

} // namespace orrindel
