#pragma once

#include "core/store/Bytes.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace orrindel {

// A file chosen or dropped as a secret's value, read whole when it is a regular file of at most
// `maximumBytes`. Reading never blocks on a pipe or a device and never reads more than one byte
// past the limit, whatever the file claims or does meanwhile.
struct ValueFile {
    static constexpr std::int64_t maximumBytes = 512'000;

    enum class Outcome { loaded, tooLarge, failed };

    Outcome outcome = Outcome::failed;
    Bytes data;
    // The last path component.
    std::string filename;
    // Why it could not be read, as a sentence; empty unless failed.
    std::string failure;

    static ValueFile read(const std::filesystem::path& path);
};

} // namespace orrindel
