#pragma once

#include "core/store/SecretSort.h"
#include "core/store/SecretSummary.h"

#include <map>
#include <string>
#include <vector>

namespace orrindel::Ordering {

inline constexpr double spacing = 1000.0;
inline constexpr double minimumGap = 0.001;

using PositionMap = std::map<std::string, double>;

// Sidebar order: "shared" first, then positioned projects, then the rest by name.
std::vector<std::string> sortProjects(const std::vector<std::string>& names,
                                      const PositionMap& positions);
std::vector<SecretSummary> sortSummaries(std::vector<SecretSummary> summaries,
                                         const SecretSort& sort);
// The positions that change when the item at `from` is dropped at `to` (an index counted before
// the item is taken out). Empty when nothing moved.
PositionMap moveManually(const std::vector<std::string>& names, const PositionMap& positions,
                         std::size_t from, std::size_t to);

} // namespace orrindel::Ordering
