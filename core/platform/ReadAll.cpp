/*
 * Grows a buffer chunk by chunk and trims it to what each pread delivered, so that its size is
 * also the next offset to read.
 */
#include "core/platform/ReadAll.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace orrindel {

std::vector<std::uint8_t> readAll(int fd, const std::string& path) {
    constexpr std::size_t chunk = 64 * 1024;
    std::vector<std::uint8_t> out;
    for (;;) {
        const std::size_t offset = out.size();
        out.resize(offset + chunk);
        const ssize_t n = ::pread(fd, out.data() + offset, chunk, static_cast<off_t>(offset));
        if (n < 0) {
            out.resize(offset);
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "couldn't read " + path);
        }
        // A short read isn't the end: 100000 bytes may come as 65536, 34464 and then 0.
        out.resize(offset + static_cast<std::size_t>(n));
        if (n == 0)
            return out;
    }
}

} // namespace orrindel
