#pragma once

#include <string>

namespace orrindel {

// A tag in use and how many secrets carry it.
struct TagCount {
    std::string name;
    int count = 0;

    friend bool operator==(const TagCount&, const TagCount&) = default;
};

} // namespace orrindel
