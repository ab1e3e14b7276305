#pragma once

// Processor time, in milliseconds, of this process and of the keyring daemon that serves the
// session bus, so that a benchmark can tell its own work from the keyring's.

#include "core/platform/BusPointers.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace orrindel::bench {

inline double ownCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The process that owns the Secret Service's name on the session bus; nothing when none does.
inline std::optional<pid_t> keyringDaemon() {
    sd_bus* raw = nullptr;
    if (sd_bus_open_user(&raw) < 0)
        return std::nullopt;
    BusPtr bus(raw);
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "GetConnectionUnixProcessID", nullptr, &reply,
                           "s", "org.freedesktop.secrets") < 0)
        return std::nullopt;
    MessagePtr answer(reply);
    std::uint32_t pid = 0;
    if (sd_bus_message_read(answer.get(), "u", &pid) < 0)
        return std::nullopt;
    return static_cast<pid_t>(pid);
}

// The processor time the process has used; 0 when it can't be read.
inline double processCpuMs(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto afterName = stat.rfind(')');
    if (afterName == std::string::npos)
        return 0;
    // After the name: state, then fields 4 to 13, then utime (14) and stime (15).
    std::istringstream fields(stat.substr(afterName + 2));
    std::string skipped;
    for (int field = 3; field < 14; ++field)
        fields >> skipped;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace orrindel::bench
