/*
 * Puts a symbolic link named kelto, pointing at a given executable, into a folder, and reports the
 * state of such a link. A missing link is created directly and one that already matches is left as
 * it is. Another link is replaced only if its destination is the stored one or counts as stale;
 * otherwise an InstallError is thrown. Replacing means making a second link under a temporary name
 * and renaming it over the first, so the name kelto never goes missing in between. The status
 * query applies the same ownership tests but changes nothing on disk.
 */
#include "core/tool/CommandInstaller.h"

#include "core/tool/ShellQuoting.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace orrindel {

namespace CommandInstaller {
namespace {

// Reads errno, so it has to be called before anything else can overwrite the failed call's code.
std::system_error fileError(const std::string& what) {
    return std::system_error(errno, std::generic_category(), what);
}

std::optional<std::string> readLink(const Path& link) {
    char buffer[PATH_MAX];
    ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
    if (n < 0)
        return std::nullopt;
    // readlink adds no terminating zero, so the length has to come from its result.
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string randomName() {
    std::uint32_t value = 0;
    // Repeats after an interrupted or short read, so that value is completely filled.
    while (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
    }
    // Eight digits and the terminating zero; the value 42 gives 0000002A.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", value);
    return std::string("kelto.orrindel-new-") + hex;
}

// Removes the temporary link only while it still points to the executable; an unreadable or
// different one stays.
void cleanUp(const Path& temporary, const Path& executable) {
    if (readLink(temporary) == executable.string())
        unlink(temporary.c_str());
}

} // namespace

InstallError InstallError::occupied(const std::string& link) {
    return {Case::occupied,
            link,
            {},
            link + " already exists and isn't a link. Remove it first, then install again."};
}

InstallError InstallError::foreignLink(const std::string& link, const std::string& destination) {
    return {Case::foreignLink, link, destination,
            link + " is a link to " + destination +
                ". Orrindel can't confirm it made this link, so it left it alone. To replace it, "
                "remove it in Terminal, then install again:\nrm " +
                shellQuoted(link)};
}

// stat follows the link, so ENOENT here means that the destination is gone, while a destination
// that exists or fails otherwise doesn't count as stale.
bool isStaleAppLink(const Path& link, const std::string& destination) {
    struct stat status {};
    return destination.ends_with(executableSuffix) && stat(link.c_str(), &status) != 0 &&
           errno == ENOENT;
}

// rename swaps the directory entry in one step and acts on the link itself, not on its
// destination.
void replaceLink(const Path& temporary, const Path& link) {
    if (rename(temporary.c_str(), link.c_str()) != 0)
        throw std::system_error(errno ? errno : EIO, std::generic_category());
}

Path install(const Path& executable, const Path& folder,
             const std::optional<std::string>& storedDestination) {
    return installSteps(executable, folder, storedDestination, randomName(), replaceLink);
}

Path installSteps(const Path& executable, const Path& folder,
                  const std::optional<std::string>& storedDestination,
                  const std::string& temporaryName, const ReplaceStep& replace) {
    std::filesystem::create_directories(folder);
    Path link = folder / "kelto";
    struct stat status {};
    // lstat doesn't follow the link, so a dangling one still counts as present.
    if (lstat(link.c_str(), &status) != 0) {
        if (symlink(executable.c_str(), link.c_str()) != 0)
            throw fileError("can't create " + link.string());
        return link;
    }
    if (!S_ISLNK(status.st_mode))
        throw InstallError::occupied(link.string());
    auto destination = readLink(link);
    if (!destination)
        throw fileError("can't read " + link.string());
    if (*destination == executable.string())
        return link;
    // Also accepts the executable itself, since another install may have finished after the first
    // read.
    auto ours = [&](const std::string& d) {
        return d == executable.string() || (storedDestination && d == *storedDestination) ||
               isStaleAppLink(link, d);
    };
    if (!((storedDestination && *destination == *storedDestination) ||
          isStaleAppLink(link, *destination)))
        throw InstallError::foreignLink(link.string(), *destination);

    Path temporary = folder / temporaryName;
    if (symlink(executable.c_str(), temporary.c_str()) != 0)
        throw fileError("can't create " + temporary.string());
    try {
        // Read again because the link may have changed since the first check; a foreign one now
        // ends in an error and the temporary link is cleaned up.
        auto now = readLink(link);
        if (!now)
            throw fileError("can't read " + link.string());
        if (!ours(*now))
            throw InstallError::foreignLink(link.string(), *now);
        replace(temporary, link);
    } catch (...) {
        cleanUp(temporary, executable);
        throw;
    }
    return link;
}

CommandLinkStatus linkStatus(const Path& folder, const Path& executable,
                             const std::optional<std::string>& storedDestination) {
    Path link = folder / "kelto";
    struct stat status {};
    if (lstat(link.c_str(), &status) != 0)
        return errno == ENOENT ? CommandLinkStatus::notInstalled : CommandLinkStatus::occupied;
    if (!S_ISLNK(status.st_mode))
        return CommandLinkStatus::occupied;
    auto destination = readLink(link);
    if (!destination)
        return CommandLinkStatus::occupied;
    if (*destination == executable.string()) {
        struct stat target {};
        // The right destination isn't enough: if the executable can't be reached through the link,
        // it needs repair.
        return stat(link.c_str(), &target) == 0 ? CommandLinkStatus::installed
                                                : CommandLinkStatus::needsRepair;
    }
    if (storedDestination && *destination == *storedDestination)
        return CommandLinkStatus::needsRepair;
    if (isStaleAppLink(link, *destination))
        return CommandLinkStatus::needsRepair;
    return CommandLinkStatus::occupied;
}

} // namespace CommandInstaller
} // namespace orrindel
