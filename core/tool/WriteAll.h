#pragma once

#include <cerrno>
#include <string_view>
#include <unistd.h>

namespace orrindel {

// Writes all of the text to the descriptor, retrying short and interrupted writes; gives up when
// the descriptor refuses and returns its error number (0 when everything was written). A message
// on standard error may ignore it: it has nowhere else to go.
inline int writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

} // namespace orrindel
