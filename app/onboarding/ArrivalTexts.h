#pragma once

#include "app/onboarding/ArrivalSummary.h"

#include <string>

namespace orrindel {

// "1 project, 3 secrets": the numbers in plain digits, without grouping.
std::string countsPhrase(const ArrivalSummary& summary);
// "1 secret", "0 secrets".
std::string secretCountText(int count);

} // namespace orrindel
