/*
 * Makes temporary files and folders with a UUID in their names, locked with flock while in use
 * where the file system allows it, and finds those whose lock is free for clean-up. Makers and
 * clean-up follow one protocol: take the lock, then check that the name still leads to the same
 * file, since the other side may have acted first. makeLocked and forEachUnlocked carry it out,
 * with Shape supplying what differs between files and folders. A temporary folder also gets an
 * ignore file and is removed only when nothing else is in it.
 */
#include "core/platform/HiddenTemporary.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orrindel::hiddentemporary {
namespace {

constexpr std::string_view suffixOf(Kind kind) {
    return kind == Kind::swap ? ".swap" : ".partial";
}
constexpr std::string_view folderSuffixOf(Kind kind) {
    return kind == Kind::swap ? ".orrindel-swap" : ".orrindel-partial";
}
// 32 hexadecimal digits and four hyphens.
constexpr std::size_t uuidLength = 36;
constexpr const char* ignoreFileName = ".gitignore";
// Bounds the loop in makeLocked, so that names that keep being taken end in EEXIST.
constexpr int maxAttempts = 100;

// Lower-case digits are refused, so a file with a lower-case UUID in its name isn't taken for a
// temporary.
bool isUpperUuid(std::string_view text) {
    if (text.size() != uuidLength)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

// The name in "<name>.<UUID>" followed by the suffix, when the text has exactly that shape.
std::optional<std::string_view> nameBeforeUuid(std::string_view text, std::string_view suffix) {
    // The two ones stand for a name of at least one character and the dot: with ".partial" the
    // least size is 46. This also keeps the subtractions below from wrapping around.
    if (text.size() < 1 + 1 + uuidLength + suffix.size() || !text.ends_with(suffix))
        return std::nullopt;
    const std::string_view rest = text.substr(0, text.size() - suffix.size());
    // Cut from the end, so the name may hold dots itself: "a.b.<UUID>.partial" gives "a.b".
    const std::string_view uuid = rest.substr(rest.size() - uuidLength);
    if (!isUpperUuid(uuid) || rest[rest.size() - uuidLength - 1] != '.')
        return std::nullopt;
    return rest.substr(0, rest.size() - uuidLength - 1);
}

int lockWaiting(int fd) {
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

struct DirClose {
    void operator()(DIR* d) const { ::closedir(d); }
};

// What a temporary is: a file, or a folder holding one.
struct Shape {
    // Flags for unlinkat: a folder needs AT_REMOVEDIR, which fails while the folder has entries.
    int removeFlags;
    bool (*hasType)(mode_t mode);
    int openFlags;
};
// O_NONBLOCK keeps the open from hanging should a FIFO have taken the name since the type was
// checked; O_NOFOLLOW refuses a link there.
constexpr Shape fileShape{0, [](mode_t mode) { return S_ISREG(mode); },
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC};
constexpr Shape folderShape{AT_REMOVEDIR, [](mode_t mode) { return S_ISDIR(mode); },
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC};

// Makes a new temporary with `make` under a fresh name from `nextName` and locks it. Between
// making and locking, another writer's clean-up may take it for abandoned; it is then no longer
// at its name, and a new one is made.
UniqueFd makeLocked(int parentFd, const Shape& shape, const std::function<std::string()>& nextName,
                    const std::function<UniqueFd(const std::string& candidate)>& make,
                    std::string& created) {
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        const std::string candidate = nextName();
        // `make` must leave its error in errno: EEXIST leads to another name, anything else ends
        // the search.
        UniqueFd fd = make(candidate);
        if (!fd) {
            if (errno == EEXIST)
                continue;
            return fd;
        }
        // With these three errors the temporary is kept without a lock, so that a file system that
        // offers none can still be written to.
        if (lockWaiting(fd.get()) != 0 && errno != ENOLCK && errno != EOPNOTSUPP &&
            errno != EINVAL) {
            // The calls below may change errno, so the lock's error is saved for the caller. The
            // name check keeps the removal from hitting another entry that has taken the name.
            const int error = errno;
            if (stillNamed(parentFd, candidate, fd.get()))
                ::unlinkat(parentFd, candidate.c_str(), shape.removeFlags);
            errno = error;
            return UniqueFd();
        }
        if (stillNamed(parentFd, candidate, fd.get())) {
            created = candidate;
            return fd;
        }
    }
    errno = EEXIST;
    return UniqueFd();
}

// Calls `handle` with every entry of the parent that `matches` accepts, has the shape, is owned
// by the effective user and that nobody holds locked; locked, and still at its name, while
// `handle` runs.
void forEachUnlocked(int parentFd, const Shape& shape,
                     const std::function<bool(std::string_view entryName)>& matches,
                     const std::function<void(const std::string& entryName, int fd)>& handle) {
    // Opened anew because closedir closes the descriptor it was given, and parentFd belongs to the
    // caller; a duplicate would share its read position.
    const int listFd = ::openat(parentFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    std::unique_ptr<DIR, DirClose> dir(::fdopendir(listFd));
    if (!dir) {
        ::close(listFd);
        return;
    }
    // Names are gathered first, so that removals by `handle` don't disturb a listing still being
    // read.
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (matches(entry->d_name))
            candidates.emplace_back(entry->d_name);
    }
    for (const auto& candidate : candidates) {
        struct stat named {};
        // Type and owner are looked up without opening the entry, as opening a device can itself
        // have effects.
        if (::fstatat(parentFd, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !shape.hasType(named.st_mode) || named.st_uid != ::geteuid())
            continue;
        UniqueFd fd(::openat(parentFd, candidate.c_str(), shape.openFlags));
        struct stat open {};
        // Skips an entry that was replaced between the lookup and the open.
        if (!fd || ::fstat(fd.get(), &open) != 0 || !sameFile(open, named))
            continue;
        // Gives up at once if the lock is held, since its holder is still using the temporary.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // The entry may have been renamed or removed between the open and the lock; the name would
        // then lead elsewhere or nowhere.
        if (stillNamed(parentFd, candidate, fd.get()))
            handle(candidate, fd.get());
    }
}

// Ignores everything in its folder, itself included. Written unnamed and then named where the
// file system allows, so that it never shows empty; elsewhere an empty one can only be left in a
// folder that holds nothing else yet.
int writeIgnoreFile(int folderFd) {
    constexpr std::string_view ignoreEverything = "*\n";
    UniqueFd fd;
    do {
        // O_TMPFILE makes a file without a name. Where this, the writing or the linking fails, the
        // named route below is tried.
        fd.reset(::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    } while (!fd && errno == EINTR);
    if (fd && writeAndFlush(fd.get(), ignoreEverything) &&
        linkUnnamed(fd.get(), folderFd, ignoreFileName) == 0)
        return 0;
    do {
        // O_EXCL makes an ignore file that is already there an error, so it is never overwritten.
        fd.reset(::openat(folderFd, ignoreFileName,
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    } while (!fd && errno == EINTR);
    if (!fd)
        return -1;
    if (!writeAndFlush(fd.get(), ignoreEverything)) {
        // Takes the incomplete file away again and keeps the write's error for the caller.
        const int error = errno;
        ::unlinkat(folderFd, ignoreFileName, 0);
        errno = error;
        return -1;
    }
    return 0;
}

// Whether the folder holds nothing but its .gitignore, if that.
bool holdsOnlyIgnoreFile(int folderFd) {
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that can't be listed counts as holding something, so that it stays.
    if (listFd < 0)
        return false;
    std::unique_ptr<DIR, DirClose> dir(::fdopendir(listFd));
    if (!dir) {
        ::close(listFd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && name != ignoreFileName)
            return false;
    }
    return true;
}

// Removes the temporary folder while it is still at its name and nothing but its .gitignore is
// in it: the .gitignore never goes while something it keeps out of git stays.
void removeFolderIfDone(int parentFd, const std::string& name, int fd) {
    // The ignore file has to go before the folder, as AT_REMOVEDIR takes only an empty one.
    if (!stillNamed(parentFd, name, fd) || !holdsOnlyIgnoreFile(fd))
        return;
    ::unlinkat(fd, ignoreFileName, 0);
    ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

} // namespace

// Returns true only once all of the text is written and fsync has succeeded; on false, errno tells
// why. write may take fewer bytes than asked, so `done` moves on until the end.
bool writeAndFlush(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // A write of nothing sets no errno, so EIO is reported; trying again could loop forever.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// Names an O_TMPFILE file by linking it through its /proc entry; AT_SYMLINK_FOLLOW makes linkat
// take the file behind that link. An existing name isn't replaced but gives EEXIST.
int linkUnnamed(int fd, int folderFd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    int rc;
    do {
        rc = ::linkat(AT_FDCWD, self.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW);
    } while (rc != 0 && errno == EINTR);
    // Without /proc, the descriptor itself, which needs more privilege on older kernels.
    if (rc != 0 && errno == ENOENT) {
        do {
            rc = ::linkat(fd, "", folderFd, name.c_str(), AT_EMPTY_PATH);
        } while (rc != 0 && errno == EINTR);
    }
    return rc;
}

// With Kind::partial, "a.txt" becomes ".a.txt.<UUID>.partial"; nameOf turns it back.
std::string nameFor(std::string_view name, std::string_view uuid, Kind kind) {
    return "." + std::string(name) + "." + std::string(uuid) + std::string(suffixOf(kind));
}

// The result is a view into `fileName` and is valid only as long as that text.
std::optional<std::string_view> nameOf(std::string_view fileName, Kind kind) {
    if (fileName.empty() || fileName.front() != '.')
        return std::nullopt;
    return nameBeforeUuid(fileName.substr(1), suffixOf(kind));
}

// `created` is set only on success. The lock lasts as long as the returned descriptor is open;
// once it is closed, clean-up may take the file as abandoned.
UniqueFd createLocked(int folderFd, std::string_view name, std::string& created,
                      const std::function<std::string()>& newUuid) {
    return makeLocked(
        folderFd, fileShape, [&] { return nameFor(name, newUuid()); },
        [folderFd](const std::string& candidate) {
            UniqueFd fd;
            do {
                fd.reset(::openat(folderFd, candidate.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            } while (!fd && errno == EINTR);
            return fd;
        },
        created);
}

// `handle` runs while the file is locked, so no other clean-up that follows the lock works on it
// at the same time.
void forEachAbandoned(int folderFd, Kind kind,
                      const std::function<bool(std::string_view name)>& belongs,
                      const std::function<void(const std::string& fileName)>& handle) {
    forEachUnlocked(
        folderFd, fileShape,
        [&](std::string_view fileName) {
            const auto name = nameOf(fileName, kind);
            return name && belongs(*name);
        },
        [&](const std::string& fileName, int) { handle(fileName); });
}

// Both numbers are needed, since inode numbers repeat across file systems.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// AT_SYMLINK_NOFOLLOW looks at the entry itself, so a link to the same file doesn't count. A
// missing name gives false.
bool stillNamed(int folderFd, const std::string& name, int fd) {
    struct stat named {
    }, open{};
    return ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &open) == 0 && sameFile(named, open);
}

// Covers Kind::partial only; abandoned swap files stay.
void removeAbandoned(int folderFd, const std::function<bool(std::string_view name)>& belongs) {
    forEachAbandoned(folderFd, Kind::partial, belongs, [folderFd](const std::string& fileName) {
        ::unlinkat(folderFd, fileName.c_str(), 0);
    });
}

// Folder names get no leading dot, unlike those from nameFor: "a" becomes "a.<UUID>.orrindel-swap"
// with Kind::swap.
std::string folderNameFor(std::string_view name, std::string_view uuid, Kind kind) {
    return std::string(name) + "." + std::string(uuid) + std::string(folderSuffixOf(kind));
}

std::optional<std::string_view> folderNameOf(std::string_view folderName, Kind kind) {
    return nameBeforeUuid(folderName, folderSuffixOf(kind));
}

// On failure the result has no descriptor and errno tells why. The caller's parentFd is kept for
// removing the folder later, so it must stay open until then.
TemporaryFolder TemporaryFolder::create(int parentFd, std::string_view name, Kind kind,
                                        const std::function<std::string()>& newUuid) {
    TemporaryFolder folder;
    folder.fd_ = makeLocked(
        parentFd, folderShape, [&] { return folderNameFor(name, newUuid(), kind); },
        [parentFd](const std::string& candidate) {
            // mkdirat gives no descriptor, so opening is a second step; if that fails, the new
            // folder is removed again.
            if (::mkdirat(parentFd, candidate.c_str(), 0700) != 0)
                return UniqueFd();
            UniqueFd fd;
            do {
                fd.reset(::openat(parentFd, candidate.c_str(), folderShape.openFlags));
            } while (!fd && errno == EINTR);
            if (!fd) {
                const int error = errno;
                ::unlinkat(parentFd, candidate.c_str(), AT_REMOVEDIR);
                errno = error;
            }
            return fd;
        },
        folder.name_);
    if (!folder.fd_)
        return folder;
    // Set before the ignore file is written, because the failure path below needs it to remove the
    // folder.
    folder.parentFd_ = parentFd;
    if (writeIgnoreFile(folder.fd_.get()) != 0) {
        const int error = errno;
        // Assigning an empty object runs removeIfEmpty on the folder just made, which takes it
        // away.
        folder = TemporaryFolder();
        errno = error;
    }
    return folder;
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : parentFd_(std::exchange(other.parentFd_, -1)), name_(std::move(other.name_)),
      fd_(std::move(other.fd_)) {}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept {
    if (this != &other) {
        // The folder held so far is dealt with first, while its name and descriptor are still
        // known.
        removeIfEmpty();
        parentFd_ = std::exchange(other.parentFd_, -1);
        name_ = std::move(other.name_);
        fd_ = std::move(other.fd_);
    }
    return *this;
}

// Lets go of the folder even when it isn't empty and so stays on disk. The descriptor is closed
// last, so that the lock covers the check and the removal; a second call does nothing. errno is
// kept, so a pending error survives.
void TemporaryFolder::removeIfEmpty() {
    if (!fd_)
        return;
    const int saved = errno;
    removeFolderIfDone(parentFd_, name_, fd_.get());
    fd_.reset();
    errno = saved;
}

void forEachAbandonedFolder(
    int parentFd, Kind kind, const std::function<bool(std::string_view name)>& belongs,
    const std::function<void(const std::string& folderName, int fd)>& handle) {
    forEachUnlocked(
        parentFd, folderShape,
        [&](std::string_view folderName) {
            const auto name = folderNameOf(folderName, kind);
            return name && belongs(*name);
        },
        [&](const std::string& folderName, int fd) {
            // Once `handle` has dealt with the contents, the folder goes if only the ignore file
            // is left; otherwise it stays for a later call to find.
            handle(folderName, fd);
            removeFolderIfDone(parentFd, folderName, fd);
        });
}

} // namespace orrindel::hiddentemporary
