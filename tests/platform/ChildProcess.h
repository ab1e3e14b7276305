#pragma once

#include <string>
#include <vector>

namespace orrindel::testing {

struct ChildResult {
    int exitStatus = -1;
    bool timedOut = false;
    // Standard output and standard error together.
    std::string output;
};

// Runs a program found on PATH in a process group of its own, with `extraEnvironment`
// ("NAME=value") added to this process's environment, and waits at most `timeoutMs`; a child
// that overruns is killed with its whole group.
ChildResult runChild(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& extraEnvironment, int timeoutMs);

// The path of this test executable.
std::string selfExecutable();

} // namespace orrindel::testing
