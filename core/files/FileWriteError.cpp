/*
 * Builds file errors with a readable message and reads an open file to its end. Both factory
 * functions go through the FileError constructor, which gets its text from describe, and readAll
 * raises its failures through fileWriteError.
 */
#include "core/files/FileWriteError.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace orrindel {

namespace {

std::string describe(FileError::Code code, int posixCode,
                     const std::optional<std::filesystem::path>& path) {
    const std::string quoted =
        path ? "The file \xE2\x80\x9C" + path->filename().string() + "\xE2\x80\x9D" : "The file";
    if (code == FileError::Code::readInapplicableStringEncoding)
        return quoted + " couldn't be opened because the text encoding of its contents can't be "
                        "determined.";
    std::string text = quoted + " couldn't be saved.";
    // With ENOSPC, for example, the system's text for a full disk follows in brackets; 0 adds
    // nothing.
    if (posixCode != 0)
        text += std::string(" (") + std::strerror(posixCode) + ")";
    return text;
}

} // namespace

FileError::FileError(Code c, int posix, std::optional<std::filesystem::path> p)
    : DescribedError(describe(c, posix, p)), code(c), posixCode(posix), path(std::move(p)) {}

FileError fileWriteError(const std::optional<std::filesystem::path>& path) {
    return FileError(FileError::Code::writeUnknown, errno, path);
}

FileError fileNotUtf8Error(const std::filesystem::path& path) {
    return FileError(FileError::Code::readInapplicableStringEncoding, 0, path);
}

Bytes readAll(int fd, const std::optional<std::filesystem::path>& path) {
    constexpr std::size_t kBufferSize = 65536;
    Bytes content;
    std::vector<std::uint8_t> buffer(kBufferSize);
    while (true) {
        // The offset is the number of bytes gathered so far: 100000 bytes arrive as, say, 65536
        // and 34464, and a third read returns 0. A short read therefore doesn't end the loop.
        const ssize_t n =
            ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(content.size()));
        if (n > 0) {
            content.insert(content.end(), buffer.begin(), buffer.begin() + n);
        } else if (n == 0) {
            // EINTR matches no branch, so the loop reads again at the same offset.
            return content;
        } else if (errno != EINTR) {
            throw fileWriteError(path);
        }
    }
}

} // namespace orrindel
