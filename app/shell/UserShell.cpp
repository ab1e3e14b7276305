/*
 * Looks up the login shell in the user database by the real user id, not from the environment.
 */
#include "app/shell/UserShell.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace orrindel {

std::optional<std::string> currentLoginShell() {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no size; 16384 bytes serve then.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_shell || found->pw_shell[0] == '\0')
        return std::nullopt;
    // Copied out because pw_shell points into the buffer, which ends with this function.
    return std::string(found->pw_shell);
}

} // namespace orrindel
