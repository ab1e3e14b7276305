/*
 * Shortens paths under the home directory to start with "~" and passes the result through
 * shownText for display.
 */
#include "app/model/DisplayPath.h"

#include "app/model/ShownText.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace orrindel {

std::string displayPathInHome(const std::filesystem::path& file,
                              const std::filesystem::path& home) {
    std::string h = home.string();
    if (h.ends_with('/'))
        h.pop_back();
    const std::string path = file.string();
    // The added slash keeps "/home/u2/a" from matching the home "/home/u", while "/home/u/a"
    // becomes "~/a". The home directory itself is shown in full.
    if (path.starts_with(h + "/"))
        return shownText("~" + path.substr(h.size()));
    return shownText(path);
}

std::string displayPath(const std::filesystem::path& file) {
    return displayPathInHome(file, accountHome());
}

std::filesystem::path accountHome() {
    // The account database goes before HOME, so a changed HOME matters only when the account has
    // no directory entry.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    return "/";
}

} // namespace orrindel
