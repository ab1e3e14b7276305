#pragma once

#include "core/files/DescribedError.h"
#include "core/store/Bytes.h"

#include <filesystem>
#include <optional>

namespace orrindel {

// A failed operating-system call on a file, with the errno of that call and, when known, the
// file's path.
struct FileError : DescribedError {
    enum class Code {
        writeUnknown = 512,
        readInapplicableStringEncoding = 261,
    };

    FileError(Code code, int posixCode, std::optional<std::filesystem::path> path);

    Code code;
    int posixCode; // 0 when there is no underlying POSIX error
    std::optional<std::filesystem::path> path;
};

// Built right after the failing call: it reads errno.
FileError fileWriteError(const std::optional<std::filesystem::path>& path);

// A file whose bytes are not UTF-8 text.
FileError fileNotUtf8Error(const std::filesystem::path& path);

// The whole content of the open file from offset 0, whatever the descriptor's position;
// interrupted reads are repeated. Throws fileWriteError(path).
Bytes readAll(int fd, const std::optional<std::filesystem::path>& path);

} // namespace orrindel
