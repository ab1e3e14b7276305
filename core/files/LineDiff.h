#pragma once

#include "core/files/DiffLine.h"
#include "core/store/Bytes.h"

#include <optional>
#include <vector>

namespace orrindel::LineDiff {

inline constexpr const char* kNoNewlineNote = "No newline at end of file";

// The rows to review for a change from `from` (absent for a new file) to `to`, keeping
// `context` rows around each change and collapsing the rest into gaps. Line-ending and
// byte-order-mark changes are shown visibly.
std::vector<DiffLine> lines(const std::optional<Bytes>& from, const Bytes& to, int context);

} // namespace orrindel::LineDiff
