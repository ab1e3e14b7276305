/*
 * Reads whole files by descriptor and turns failed system calls into exceptions that carry errno
 * and a readable message.
 */
#include "core/files/FileErrors.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace orrindel {
namespace {

std::string describe(int errorNumber, const std::optional<std::filesystem::path>& path) {
    std::string text =
        path ? "The file \u201c" + path->filename().string() + "\u201d couldn't be saved."
             : std::string("The file couldn't be saved.");
    // 0 means no system error was reported, so no reason is appended.
    if (errorNumber == 0)
        return text;
    return text + " (" + std::strerror(errorNumber) + ")";
}

} // namespace

FileWriteError::FileWriteError(int errorNumber, std::optional<std::filesystem::path> path)
    : errorNumber_(errorNumber), path_(std::move(path)),
      description_(describe(errorNumber_, path_)) {}

FileWriteError fileWriteError(std::optional<std::filesystem::path> path) {
    // Copied first, before later calls can change errno.
    int errorNumber = errno;
    return FileWriteError(errorNumber, std::move(path));
}

Bytes readAll(int fd, const std::optional<std::filesystem::path>& path) {
    Bytes content;
    std::array<std::uint8_t, 65536> buffer;
    for (;;) {
        // The bytes gathered so far give the next offset: 70,000 bytes can arrive as 65,536 at
        // offset 0 and 4,464 at offset 65,536, then 0 ends the loop.
        ssize_t n = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(content.size()));
        if (n > 0) {
            content.insert(content.end(), buffer.begin(), buffer.begin() + n);
        } else if (n == 0) {
            return content;
        } else if (errno != EINTR) {
            throw fileWriteError(path);
        }
    }
}

} // namespace orrindel
