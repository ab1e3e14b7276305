#pragma once

#include "core/platform/HandOffAnswer.h"

#include <chrono>
#include <map>
#include <string>

namespace orrindel {

// Hands a link to the running application of one namespace over a Unix socket in a private
// folder, starting the application when nobody listens. The tool writes the link and a line feed;
// the application answers with one line once it has acted on it (HandOffAnswer: "ok", or why it
// refused). Only a peer of the same user running this same executable is trusted with the link.
// While nobody listens, the namespace's instance lock (beside the socket) tells an application
// that is still starting, which is waited for, from none at all, which is started at once (or,
// when starting is off, given up on).
struct AppHandOff {
    std::string socketFolder;
    std::string namespaceName;
    std::string executable;
    std::string applicationName = "orrindel";
    std::map<std::string, std::string> environment;
    std::chrono::milliseconds timeLimit{15000};
    // Off: nobody listening yet is waited for (an application that is still starting), never
    // started.
    bool startWhenAbsent = true;

    // The socket of the namespace inside `socketFolder`.
    std::string socketPath() const;
    // The lock file that the running application of the namespace holds, beside the socket.
    std::string lockPath() const;

    // The answer of this same executable within the time limit; `none` when there was none.
    HandOffAnswer deliver(const std::string& link) const;
    // True only when this same executable answered "ok" within the time limit.
    bool send(const std::string& link) const { return deliver(link).isTaken(); }
};

// Whether some process holds the lock on `file` (an flock taken by the running application).
bool lockIsHeld(const std::string& file);

// The resolved path of the running executable, or "" when it can't be read.
std::string ownExecutable();

} // namespace orrindel
