#pragma once

#include <string>

namespace orrindel {

// One row of the line diff shown before a file change.
struct DiffLine {
    enum class Kind { context, added, removed, gap, note };

    Kind kind = Kind::context;
    std::string text;

    friend bool operator==(const DiffLine&, const DiffLine&) = default;
};

} // namespace orrindel
