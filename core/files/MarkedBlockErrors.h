#pragma once

#include "core/files/DescribedError.h"

#include <filesystem>
#include <optional>

namespace orrindel::MarkedBlock {

// Marker lines that do not pair up: missing, repeated or misplaced.
struct BrokenMarkers : DescribedError {
    explicit BrokenMarkers(std::filesystem::path file);
    std::filesystem::path file;
};

struct NotWritable : DescribedError {
    explicit NotWritable(std::filesystem::path file);
    std::filesystem::path file;
};

struct DanglingSymlink : DescribedError {
    explicit DanglingSymlink(std::filesystem::path file);
    std::filesystem::path file;
};

// Putting the file back after a failed write failed; `original` is the File History copy of
// the content from before, absent when the edit created the file.
struct RestoreFailed : DescribedError {
    RestoreFailed(std::filesystem::path file, std::optional<std::filesystem::path> original);
    std::filesystem::path file;
    std::optional<std::filesystem::path> original;
};

} // namespace orrindel::MarkedBlock
