#pragma once

#include "tests/files/TempFolder.h"

#include <csignal>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace orrindel::test {

// True when the process is gone, or is a zombie waiting for a parent that never reaps.
inline bool goneNow(pid_t pid) {
    if (::kill(pid, 0) != 0)
        return true;
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    auto close = stat.rfind(')');
    return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z';
}

// A process killed a moment ago may take a while to end on a busy machine: waits up to 30 s.
inline bool gone(pid_t pid) {
    for (int i = 0; i < 3000; ++i) {
        if (goneNow(pid))
            return true;
        ::usleep(10'000);
    }
    return false;
}

} // namespace orrindel::test
