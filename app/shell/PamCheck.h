#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orrindel {

// Which PAM configuration checks the owner's password. The service "orrindel" has no file of
// its own on most systems, and PAM then uses its "other" service, which is the system's
// ordinary login check.
struct PamService {
    std::string name = "orrindel";
    // A folder of service files to use instead of the system's (tests); empty: the system's.
    std::optional<std::string> confdir;
};

struct PamVerdict {
    enum class Outcome {
        granted,
        // The password was wrong or the account may not authenticate.
        denied,
        // The check itself could not be made; `detail` says why.
        failed,
    };
    Outcome outcome = Outcome::failed;
    std::string detail;

    friend bool operator==(const PamVerdict&, const PamVerdict&) = default;
};

// Checks the user's password with pam_authenticate. Blocks (PAM may wait on purpose after a
// wrong password), so it runs on a worker thread. The password is handed to PAM's
// conversation only; it is never logged and not kept.
PamVerdict checkPassword(const PamService& service, const std::string& user,
                         std::string_view password);

// The name of the account this process runs as; empty when it has none.
std::string currentUserName();

} // namespace orrindel
