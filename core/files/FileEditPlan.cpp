/*
 * Compares a plan's old and new bytes through the line diff, with two lines of context.
 */
#include "core/files/FileEditPlan.h"

#include "core/files/LineDiff.h"

#include <algorithm>

namespace orrindel {

namespace {
constexpr int kContext = 2;
}

bool FileEditPlan::differsOnlyInvisibly() const {
    // A new file has no earlier text, so its content never counts as an invisible difference.
    if (!current || *current == newBytes)
        return false;
    const auto lines = LineDiff::lines(current, newBytes, kContext);
    return std::none_of(lines.begin(), lines.end(), [](const DiffLine& l) {
        return l.kind == DiffLine::Kind::added || l.kind == DiffLine::Kind::removed;
    });
}

std::vector<DiffLine> FileEditPlan::diffLines() const {
    return LineDiff::lines(current, newBytes, kContext);
}

} // namespace orrindel
