#pragma once

#include <string>
#include <string_view>

namespace orrindel {

// This computer's name for backup file names and snapshots: PRETTY_HOSTNAME of
// /etc/machine-info, else the host name, else "computer".
std::string currentComputerName();

// The same rule over given texts: the content of a machine-info file and the host name.
std::string computerNameFrom(std::string_view machineInfo, std::string_view hostName);

} // namespace orrindel
