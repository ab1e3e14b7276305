/*
 * Looks up the user's shell and returns a copy, because getpwuid's result may be overwritten by
 * later calls.
 */
#include "app/filechanges/LoginShell.h"

#include <pwd.h>
#include <unistd.h>

namespace orrindel {

std::optional<std::string> currentLoginShell() {
    const passwd* entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_shell || !*entry->pw_shell)
        return std::nullopt;
    return std::string(entry->pw_shell);
}

} // namespace orrindel
