#include "core/files/EditScript.h"

#include "core/files/AnchoredScript.h"
#include "core/files/GreedyScript.h"

namespace orrindel {

namespace {

// The exact search's allowance: ample for files as people edit them (about 2,900 lines removed
// or added), some tens of milliseconds at most; past it, its cost grows with the square of the
// changes.
constexpr std::size_t kExactWork = std::size_t{1} << 22;
constexpr std::size_t kExactWorkPerLine = 16;
// The anchored comparison's allowance: several passes over every line.
constexpr std::size_t kAnchoredWork = std::size_t{1} << 20;
constexpr std::size_t kAnchoredWorkPerLine = 64;

} // namespace

EditScript editScript(LineNumbers a, LineNumbers b) {
    const std::size_t lines = a.size() + b.size();
    if (auto exact = greedyScript(a, b, kExactWork + kExactWorkPerLine * lines))
        return std::move(*exact);
    return anchoredScript(a, b, kAnchoredWork + kAnchoredWorkPerLine * lines);
}

} // namespace orrindel
