#pragma once

#include <cstdint>
#include <vector>

#include <string>

namespace orrindel {

// The whole content behind an open descriptor, read with pread from offset 0 in 64 KiB chunks
// until end of file. Neither closes nor moves the descriptor. Throws std::system_error naming the
// path when a read fails.
std::vector<std::uint8_t> readAll(int fd, const std::string& path);

} // namespace orrindel
