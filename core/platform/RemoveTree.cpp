/*
 * Deletes a tree depth first, reaching entries relative to an open folder descriptor instead of by
 * full path. removeTree opens the parent and hands the last name to removeEntryAt, which unlinks a
 * plain entry, or opens a folder, has removeContents empty it by calling back for each name, and
 * then removes it. A failure is remembered while the siblings are still tried.
 */
#include "core/platform/RemoveTree.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orrindel {
namespace {

bool removeEntryAt(int parent, const char* name);

bool removeContents(int dir) {
    // closedir also closes the descriptor under its stream, so it gets a duplicate and `dir` stays
    // usable below.
    int listFd = dup(dir);
    if (listFd < 0)
        return false;
    DIR* stream = fdopendir(listFd);
    if (!stream) {
        close(listFd);
        return false;
    }
    // Names are collected first, because deleting entries during readdir can disturb the listing.
    std::vector<std::string> names;
    while (dirent* entry = readdir(stream)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    closedir(stream);
    bool ok = true;
    // The call stands left of && so that it runs even after an earlier failure.
    for (const auto& name : names)
        ok = removeEntryAt(dir, name.c_str()) && ok;
    return ok;
}

bool removeEntryAt(int parent, const char* name) {
    struct stat status {};
    if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return unlinkat(parent, name, 0) == 0 || errno == ENOENT;
    int dir = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0 && errno == EACCES) {
        // A folder the command made unreadable: it is ours, so open it up again.
        fchmodat(parent, name, 0700, 0);
        dir = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (dir < 0)
        return false;
    // The name may have come to mean another folder since fstatat, so device and inode must match.
    struct stat opened {};
    if (fstat(dir, &opened) != 0 || opened.st_dev != status.st_dev ||
        opened.st_ino != status.st_ino) {
        close(dir);
        return false;
    }
    if ((opened.st_mode & 0700) != 0700)
        fchmod(dir, 0700);
    bool ok = removeContents(dir);
    close(dir);
    return (unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT) && ok;
}

} // namespace

bool removeTree(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string parentPath = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    int parent = open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    bool ok = removeEntryAt(parent, name.c_str());
    close(parent);
    return ok;
}

} // namespace orrindel
