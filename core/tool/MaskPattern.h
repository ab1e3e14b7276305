#pragma once

#include "core/store/Bytes.h"

#include <string>
#include <vector>

namespace orrindel {

// One byte string to conceal in a run's output, with the variables it belongs to.
struct MaskPattern {
    Bytes bytes;
    // Every variable with this byte string among its forms, sorted ascending, no duplicates.
    std::vector<std::string> names;

    friend bool operator==(const MaskPattern&, const MaskPattern&) = default;
};

} // namespace orrindel
