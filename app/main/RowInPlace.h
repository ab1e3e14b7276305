#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace orrindel {

// The row that stands in the place of the one at `place` among `before` (the ids a list showed
// before it changed), as list views do: that one while it is still listed, else the first after
// it that is (the one that took its place), else the nearest before it; -1 when none is. `rowOf`
// gives an id's row in the list now, or -1.
int rowInPlace(const std::vector<std::string>& before, std::size_t place,
               const std::function<int(const std::string&)>& rowOf);

} // namespace orrindel
