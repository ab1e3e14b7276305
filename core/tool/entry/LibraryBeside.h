#pragma once

#include <climits>
#include <string>
#include <unistd.h>

namespace orrindel {

// The path of a library installed next to the running executable.
inline std::string libraryBeside(const char* name) {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    std::string self = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    return self.substr(0, self.rfind('/') + 1) + name;
}

} // namespace orrindel
