#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// Runs one program with exactly the given arguments and environment, standard input and
// standard error on the null device and standard output into a private file ("orrindel-path-"
// and a UUID, mode 0600, in the environment's TMPDIR, else the user's temporary folder, removed
// afterwards), and returns what the file holds once the program has ended (invalid UTF-8
// replaced), or nothing when it could not start or did not end within `limit`. It runs in a
// session of its own (see ChildProcess). A child that overruns is asked to terminate, then
// killed with everything it started after `grace`, and waited for.
struct ProcessLimits {
    std::chrono::milliseconds limit{5000};
    std::chrono::milliseconds grace{1000};
};

std::optional<std::string> runCapturingOutput(const std::string& executable,
                                              const std::vector<std::string>& arguments,
                                              const std::map<std::string, std::string>& environment,
                                              ProcessLimits limits = {});

} // namespace orrindel
