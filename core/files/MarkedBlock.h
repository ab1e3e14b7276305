#pragma once

#include "core/files/MarkedBlockErrors.h"
#include "core/store/Bytes.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace orrindel::MarkedBlock {

// The two whole lines that open and close a block Orrindel owns in a user's file.
struct Markers {
    std::string start;
    std::string end;
    friend bool operator==(const Markers&, const Markers&) = default;
};

// Half-open byte range from the start marker line's first byte to the end marker line's last
// byte that is not a carriage return.
struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

// Nothing when neither marker line is present; throws BrokenMarkers unless exactly one start
// line precedes exactly one end line.
std::optional<Range> locate(const Markers& markers, const Bytes& content,
                            const std::filesystem::path& file);

// The content with `block` replacing the existing block, else inserted before the anchor's
// block, else appended after one blank line. Absent content counts as empty.
Bytes apply(const std::optional<Bytes>& current, const Markers& markers,
            const std::filesystem::path& file, const std::optional<Markers>& anchor,
            const std::string& block);

// The content without the block and its line break; nothing when there is no block.
std::optional<Bytes> remove(const Markers& markers, const Bytes& content,
                            const std::filesystem::path& file);

} // namespace orrindel::MarkedBlock
