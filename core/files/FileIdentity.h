#pragma once

#include <cstdint>

namespace orrindel {

// Which file a path led to: its device and inode numbers.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

} // namespace orrindel
