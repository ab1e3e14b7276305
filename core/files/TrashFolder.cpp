#include "core/files/TrashFolder.h"

#include "core/files/MoveToTrashError.h"
#include "core/platform/HiddenTemporary.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel {
namespace {

namespace fs = std::filesystem;

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

constexpr const char* unusable = "The Trash on the file's drive can't be used";

// The folder at the name in the parent, never through a link; an invalid descriptor when there is
// none.
UniqueFd folderAt(int parentFd, const char* name) {
    struct stat named {};
    if (::fstatat(parentFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(named.st_mode))
        return UniqueFd();
    UniqueFd fd(::openat(parentFd, name, folderFlags | O_NOFOLLOW));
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
    UniqueFd fd = folderAt(topFd, ".Trash");
    struct stat opened {};
    if (!fd || ::fstat(fd.get(), &opened) != 0 || (opened.st_mode & S_ISVTX) == 0)
        return UniqueFd();
    return fd;
}

// Why a folder of the user's trash can't be used, or nothing when it can: it must be the user's
// and no one else's to write to.
std::optional<std::string> refusalFor(int fd, const fs::path& path, uid_t uid) {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_uid != uid)
        return path.string() + " isn't a folder of yours.";
    if ((opened.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "other users can write to " + path.string() + ".";
    return std::nullopt;
}

// A part of a trash folder ("files" or "info"), made when missing.
UniqueFd subfolder(int trashFd, const char* name) {
    if (!madeOrThere(trashFd, name))
        throw MoveToTrashError::withErrno("The Trash folder can't be made", errno);
    UniqueFd fd(::openat(trashFd, name, folderFlags | O_NOFOLLOW));
    if (!fd)
        throw MoveToTrashError::withErrno("The Trash can't be written", errno);
    return fd;
}

// The user's trash folder with its parts, made when missing. Nothing when someone else could put
// things in it or take them out: the folder and its parts must each be the user's and no one
// else's to write to; `refusal` then says which is not.
std::optional<TrashFolder> usable(fs::path path, fs::path top, int trashFd, uid_t uid,
                                  std::string& refusal) {
    if (auto refused = refusalFor(trashFd, path, uid)) {
        refusal = std::move(*refused);
        return std::nullopt;
    }
    TrashFolder folder{std::move(path), std::move(top), {}, {}};
    for (auto [part, name] : {std::pair{&folder.files, "files"}, std::pair{&folder.info, "info"}}) {
        *part = subfolder(trashFd, name);
        if (auto refused = refusalFor(part->get(), folder.path / name, uid)) {
            refusal = std::move(*refused);
            return std::nullopt;
        }
    }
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
    return TrashFolder{folder, {}, subfolder(fd.get(), "files"), subfolder(fd.get(), "info")};
}

TrashFolder TrashFolder::inTopDirectory(const fs::path& top, uid_t uid) {
    UniqueFd topFd(::open(top.c_str(), folderFlags));
    if (!topFd)
        throw MoveToTrashError::withErrno(unusable, errno);
    const std::string uidName = std::to_string(uid);
    std::string refusal;
    if (UniqueFd shared = sharedTrash(topFd.get())) {
        if (madeOrThere(shared.get(), uidName)) {
            if (UniqueFd own = folderAt(shared.get(), uidName.c_str())) {
                if (auto folder = usable(top / ".Trash" / uidName, top, own.get(), uid, refusal))
                    return std::move(*folder);
            }
        }
    }
    const std::string privateName = ".Trash-" + uidName;
    if (!madeOrThere(topFd.get(), privateName))
        throw MoveToTrashError::withErrno(unusable, errno);
    UniqueFd own = folderAt(topFd.get(), privateName.c_str());
    if (!own)
        throw MoveToTrashError(std::string(unusable) + ": " + (top / privateName).string() +
                               " isn't a folder of yours.");
    auto folder = usable(top / privateName, top, own.get(), uid, refusal);
    if (!folder)
        throw MoveToTrashError(std::string(unusable) + ": " + refusal);
    return std::move(*folder);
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
