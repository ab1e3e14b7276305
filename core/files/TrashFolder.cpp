#include "core/files/TrashFolder.h"

#include "core/files/MoveToTrashError.h"
#include "core/platform/HiddenTemporary.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel {
namespace {

namespace fs = std::filesystem;

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

constexpr const char* unusable = "The Trash on the file's drive can't be used";

// A folder of the user's at the name in the parent, never through a link; an invalid descriptor
// when there is none.
UniqueFd ownFolder(int parentFd, const std::string& name, uid_t uid) {
    struct stat named {};
    if (::fstatat(parentFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(named.st_mode) || named.st_uid != uid)
        return UniqueFd();
    UniqueFd fd(::openat(parentFd, name.c_str(), folderFlags | O_NOFOLLOW));
    struct stat opened {};
    if (!fd || ::fstat(fd.get(), &opened) != 0 || !hiddentemporary::sameFile(named, opened))
        return UniqueFd();
    return fd;
}

bool madeOrThere(int parentFd, const std::string& name) {
    return ::mkdirat(parentFd, name.c_str(), 0700) == 0 || errno == EEXIST;
}

// The shared "$top/.Trash" that an administrator made for every user: only one with the sticky
// bit, which keeps users from removing each other's folders, and never through a link.
UniqueFd sharedTrash(int topFd) {
    struct stat named {};
    if (::fstatat(topFd, ".Trash", &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(named.st_mode) ||
        (named.st_mode & S_ISVTX) == 0)
        return UniqueFd();
    UniqueFd fd(::openat(topFd, ".Trash", folderFlags | O_NOFOLLOW));
    struct stat opened {};
    if (!fd || ::fstat(fd.get(), &opened) != 0 || !hiddentemporary::sameFile(named, opened))
        return UniqueFd();
    return fd;
}

UniqueFd subfolder(int trashFd, const char* name) {
    if (!madeOrThere(trashFd, name))
        throw MoveToTrashError::withErrno("The Trash folder can't be made", errno);
    UniqueFd fd(::openat(trashFd, name, folderFlags | O_NOFOLLOW));
    if (!fd)
        throw MoveToTrashError::withErrno("The Trash can't be written", errno);
    return fd;
}

TrashFolder opened(fs::path path, fs::path top, int trashFd) {
    TrashFolder folder{std::move(path), std::move(top), {}, {}};
    folder.files = subfolder(trashFd, "files");
    folder.info = subfolder(trashFd, "info");
    return folder;
}

} // namespace

TrashFolder TrashFolder::home(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw MoveToTrashError::withErrno("The Trash folder can't be made", errno);
    UniqueFd fd(::open(folder.c_str(), folderFlags));
    if (!fd)
        throw MoveToTrashError::withErrno("The Trash can't be written", errno);
    return opened(folder, {}, fd.get());
}

TrashFolder TrashFolder::inTopDirectory(const fs::path& top, uid_t uid) {
    UniqueFd topFd(::open(top.c_str(), folderFlags));
    if (!topFd)
        throw MoveToTrashError::withErrno(unusable, errno);
    const std::string uidName = std::to_string(uid);
    if (UniqueFd shared = sharedTrash(topFd.get())) {
        if (madeOrThere(shared.get(), uidName)) {
            if (UniqueFd own = ownFolder(shared.get(), uidName, uid))
                return opened(top / ".Trash" / uidName, top, own.get());
        }
    }
    const std::string privateName = ".Trash-" + uidName;
    if (!madeOrThere(topFd.get(), privateName))
        throw MoveToTrashError::withErrno(unusable, errno);
    UniqueFd own = ownFolder(topFd.get(), privateName, uid);
    if (!own)
        throw MoveToTrashError(std::string(unusable) + ": " + (top / privateName).string() +
                               " isn't a folder of yours.");
    return opened(top / privateName, top, own.get());
}

fs::path TrashFolder::infoPath(const fs::path& original) const {
    if (topDirectory.empty())
        return original;
    auto relative = original.lexically_relative(topDirectory);
    if (relative.empty() || *relative.begin() == "..")
        return original;
    return relative;
}

} // namespace orrindel
