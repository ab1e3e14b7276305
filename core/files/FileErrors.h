#pragma once

#include "core/store/Bytes.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace orrindel {

// A failed operating-system call on a file: the error number of the call and, where known, the
// file. The code is the one the product gives every such failure (an unknown write error).
class FileWriteError : public std::exception {
  public:
    static constexpr int writeUnknownCode = 512;

    FileWriteError(int errorNumber, std::optional<std::filesystem::path> path);

    int code() const { return writeUnknownCode; }
    int errorNumber() const { return errorNumber_; }
    const std::optional<std::filesystem::path>& path() const { return path_; }
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const FileWriteError& a, const FileWriteError& b) {
        return a.errorNumber_ == b.errorNumber_ && a.path_ == b.path_;
    }

  private:
    int errorNumber_;
    std::optional<std::filesystem::path> path_;
    std::string description_;
};

// Reads errno, so build it right after the call that failed.
FileWriteError fileWriteError(std::optional<std::filesystem::path> path = std::nullopt);

// The whole content of an open file, read with positional reads from offset 0 whatever the
// descriptor's position. The path only names the file in the error. Throws FileWriteError.
Bytes readAll(int fd, const std::optional<std::filesystem::path>& path = std::nullopt);

} // namespace orrindel
