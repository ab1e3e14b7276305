/*
 * Scans the old ids forward from the place, then backward, and stops at the first that still has a
 * row.
 */
#include "app/main/RowInPlace.h"

#include <algorithm>

namespace orrindel {

int rowInPlace(const std::vector<std::string>& before, std::size_t place,
               const std::function<int(const std::string&)>& rowOf) {
    int row = -1;
    for (std::size_t i = place; row < 0 && i < before.size(); ++i)
        row = rowOf(before[i]);
    // Clamped, since `place` may lie past the end.
    for (std::size_t i = std::min(place, before.size()); row < 0 && i > 0; --i)
        row = rowOf(before[i - 1]);
    return row;
}

} // namespace orrindel
