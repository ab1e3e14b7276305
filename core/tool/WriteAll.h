#pragma once

#include <cerrno>
#include <string_view>
#include <unistd.h>

namespace orrindel {

// Writes all of the text to the descriptor, retrying short and interrupted writes; gives up
// quietly when the descriptor refuses (a message has nowhere else to go).
inline void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace orrindel
