#pragma once

#include "core/files/DescribedError.h"

#include <filesystem>

namespace orrindel {

// A file whose bytes are not UTF-8 text, so Orrindel cannot edit it as text.
struct FileEncodingError : DescribedError {
    static constexpr int readInapplicableStringEncodingCode = 261;

    explicit FileEncodingError(std::filesystem::path p)
        : DescribedError("The file \u201c" + p.filename().string() +
                         "\u201d couldn't be opened because the text encoding of its contents "
                         "can't be determined."),
          path(std::move(p)) {}

    int code() const { return readInapplicableStringEncodingCode; }

    std::filesystem::path path;
};

} // namespace orrindel
