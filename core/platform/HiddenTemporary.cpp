#include "core/platform/HiddenTemporary.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orrindel::hiddentemporary {
namespace {

constexpr std::string_view suffixOf(Kind kind) {
    return kind == Kind::swap ? ".swap" : ".partial";
}
constexpr std::size_t uuidLength = 36;
constexpr int maxAttempts = 100;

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

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name in the folder is still the file open at fd.
bool stillNamed(int folderFd, const std::string& name, int fd) {
    struct stat named {
    }, open{};
    return ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &open) == 0 && sameFile(named, open);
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

} // namespace

std::string nameFor(std::string_view name, std::string_view uuid, Kind kind) {
    return "." + std::string(name) + "." + std::string(uuid) + std::string(suffixOf(kind));
}

std::optional<std::string_view> nameOf(std::string_view fileName, Kind kind) {
    const std::string_view suffix = suffixOf(kind);
    const std::size_t shortest = 1 + 1 + 1 + uuidLength + suffix.size();
    if (fileName.size() < shortest || fileName.front() != '.' || !fileName.ends_with(suffix))
        return std::nullopt;
    const std::string_view rest = fileName.substr(1, fileName.size() - 1 - suffix.size());
    const std::string_view uuid = rest.substr(rest.size() - uuidLength);
    const std::string_view name = rest.substr(0, rest.size() - uuidLength - 1);
    if (!isUpperUuid(uuid) || rest[rest.size() - uuidLength - 1] != '.')
        return std::nullopt;
    return name;
}

UniqueFd createLocked(int folderFd, std::string_view name, std::string& created,
                      const std::function<std::string()>& newUuid) {
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        const std::string candidate = nameFor(name, newUuid());
        UniqueFd fd;
        do {
            fd.reset(::openat(folderFd, candidate.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        } while (!fd && errno == EINTR);
        if (!fd) {
            if (errno == EEXIST)
                continue;
            return fd;
        }
        // Between creating and locking, another writer's clean-up may take the file for
        // abandoned; it is then no longer at its name, and a new one is made.
        if (lockWaiting(fd.get()) != 0 && errno != ENOLCK && errno != EOPNOTSUPP &&
            errno != EINVAL) {
            const int error = errno;
            if (stillNamed(folderFd, candidate, fd.get()))
                ::unlinkat(folderFd, candidate.c_str(), 0);
            errno = error;
            return UniqueFd();
        }
        if (stillNamed(folderFd, candidate, fd.get())) {
            created = candidate;
            return fd;
        }
    }
    errno = EEXIST;
    return UniqueFd();
}

void forEachAbandoned(int folderFd, Kind kind,
                      const std::function<bool(std::string_view name)>& belongs,
                      const std::function<void(const std::string& fileName)>& handle) {
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    std::unique_ptr<DIR, DirClose> dir(::fdopendir(listFd));
    if (!dir) {
        ::close(listFd);
        return;
    }
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir.get())) {
        const auto name = nameOf(entry->d_name, kind);
        if (name && belongs(*name))
            candidates.emplace_back(entry->d_name);
    }
    for (const auto& candidate : candidates) {
        struct stat named {};
        if (::fstatat(folderFd, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(named.st_mode) || named.st_uid != ::geteuid())
            continue;
        UniqueFd fd(::openat(folderFd, candidate.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat open {};
        if (!fd || ::fstat(fd.get(), &open) != 0 || !sameFile(open, named))
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (stillNamed(folderFd, candidate, fd.get()))
            handle(candidate);
    }
}

void removeAbandoned(int folderFd, const std::function<bool(std::string_view name)>& belongs) {
    forEachAbandoned(folderFd, Kind::partial, belongs, [folderFd](const std::string& fileName) {
        ::unlinkat(folderFd, fileName.c_str(), 0);
    });
}

} // namespace orrindel::hiddentemporary
