/*
 * Finds a readable name for this computer. currentComputerName() gathers the machine-info text and
 * the host name, and computerNameFrom() chooses between them without touching the system.
 */
#include "app/backups/ComputerName.h"

#include <fstream>
#include <sstream>

#include <limits.h>
#include <unistd.h>

namespace orrindel {
namespace {

// A value of an environment-style file: quotes removed, backslash escapes resolved.
std::string unquoted(std::string_view raw) {
    // Outside quotes a blank ends the value once something has been collected; inside quotes it is
    // kept. A backslash is literal within single quotes or at the very end. So "Lab \"A\"" x, with
    // its outer double quotes, gives Lab "A".
    std::string out;
    char quote = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (quote != 0 && c == quote) {
            quote = 0;
        } else if (c == '\\' && quote != '\'' && i + 1 < raw.size()) {
            out += raw[++i];
        } else if (quote == 0 && (c == ' ' || c == '\t')) {
            if (!out.empty())
                break;
        } else {
            out += c;
        }
    }
    return out;
}

std::string prettyHostName(std::string_view machineInfo) {
    constexpr std::string_view key = "PRETTY_HOSTNAME=";
    std::istringstream lines{std::string(machineInfo)};
    std::string name;
    for (std::string line; std::getline(lines, line);) {
        std::string_view view = line;
        while (!view.empty() && (view.front() == ' ' || view.front() == '\t'))
            view.remove_prefix(1);
        // The last assignment wins, so a later empty one clears the name and the host name is used
        // instead.
        if (view.substr(0, key.size()) == key)
            name = unquoted(view.substr(key.size()));
    }
    return name;
}

} // namespace

std::string computerNameFrom(std::string_view machineInfo, std::string_view hostName) {
    if (std::string pretty = prettyHostName(machineInfo); !pretty.empty())
        return pretty;
    if (!hostName.empty())
        return std::string(hostName);
    return "computer";
}

std::string currentComputerName() {
    std::ifstream file("/etc/machine-info");
    std::stringstream content;
    if (file)
        content << file.rdbuf();
    // The zeroed array is one byte longer than the length passed, so the text stays terminated
    // even if gethostname cuts it short.
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    return computerNameFrom(content.str(), host);
}

} // namespace orrindel
