#include "core/files/ProcessRunner.h"

#include "core/files/ChildProcess.h"
#include "core/files/Utf8Text.h"

namespace orrindel {

std::optional<std::string> runCapturingOutput(const std::string& executable,
                                              const std::vector<std::string>& arguments,
                                              const std::map<std::string, std::string>& environment,
                                              ProcessLimits limits) {
    const auto deadline = ChildProcess::Clock::now() + limits.limit;
    ChildProcess child(executable, arguments, environment);
    if (!child.started())
        return std::nullopt;
    if (!child.waitForExit(deadline)) {
        child.stop(limits.grace);
        return std::nullopt;
    }
    // Programs the shell left running may still hold the output open; what the shell itself
    // wrote is all there by now.
    child.readAvailable();
    return decodeUtf8Replacing(child.output());
}

} // namespace orrindel
