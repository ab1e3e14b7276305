#include "core/files/EnvFileWriter.h"

#include "core/files/EnvFile.h"
#include "core/platform/HiddenTemporary.h"
#include "core/platform/UniqueFd.h"
#include "core/platform/Uuid.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace orrindel::EnvFileWriter {
namespace {

namespace fs = std::filesystem;

// File systems whose rename refuses every flag, so a rename that must not replace is impossible.
constexpr unsigned long noExclusiveRename[] = {
    0x6969,     // NFS
    0x01021997, // 9P
    0x5346414F, // AFS
    0x6B414653, // kAFS
    0x00C36400, // Ceph
    0xF15F,     // eCryptfs
    0x73757245, // Coda
};

bool refusesRenameFlags(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

template <typename Call> auto repeatOnEintr(Call call) {
    for (;;) {
        auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

std::string errorText(int error) {
    return std::strerror(error);
}

FileID idOf(const struct stat& st) {
    // Carried over by bit pattern, whatever the width and signedness of the platform's types.
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

UniqueFd openFolder(const fs::path& folder, const std::optional<EnvWriteError>& linkError) {
    UniqueFd fd(repeatOnEintr(
        [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
    if (!fd) {
        if ((errno == ELOOP || errno == ENOTDIR) && linkError)
            throw *linkError;
        throw EnvWriteError::folderUnavailable(folder.string());
    }
    return fd;
}

std::optional<FileID> inspectName(int folderFd, const std::string& name, const fs::path& folder) {
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw EnvWriteError::folderUnavailable(folder.string());
    }
    if (!S_ISREG(st.st_mode))
        throw EnvWriteError::notAFile(name);
    return idOf(st);
}

bool supportsExclusiveRename(int folderFd, const Overrides& overrides) {
    if (overrides.volumeCapability)
        return *overrides.volumeCapability;
    struct statfs volume {};
    if (::fstatfs(folderFd, &volume) != 0)
        return false;
    auto type = static_cast<unsigned long>(volume.f_type);
    return std::find(std::begin(noExclusiveRename), std::end(noExclusiveRename), type) ==
           std::end(noExclusiveRename);
}

int renameExclusive(int folderFd, const std::string& from, const std::string& to) {
    return repeatOnEintr([&] {
        return ::renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE);
    });
}

bool isEnvTemporary(std::string_view name) {
    return EnvFile::isEnvName(std::string(name));
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::optional<FileID> idAt(int folderFd, const std::string& name) {
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return idOf(st);
}

int renameExchanging(int folderFd, const std::string& a, const std::string& b) {
    return repeatOnEintr(
        [&] { return ::renameat2(folderFd, a.c_str(), folderFd, b.c_str(), RENAME_EXCHANGE); });
}

// The new text, written and flushed before it has any visible name. Where the file system
// allows, it is created unnamed (O_TMPFILE), so a write that is killed leaves nothing behind;
// elsewhere it is a hidden temporary that stays locked while this writer lives, and that the
// next write in the folder removes when its writer died. Removed when it goes away, unless it
// took its final name.
class NewFile {
  public:
    NewFile(int folderFd, std::string name) : folderFd_(folderFd), name_(std::move(name)) {}
    NewFile(NewFile&& other) noexcept
        : folderFd_(other.folderFd_), name_(std::move(other.name_)), fd_(std::move(other.fd_)),
          hidden_(std::exchange(other.hidden_, {})), kept_(other.kept_) {}
    NewFile& operator=(NewFile&&) = delete;
    ~NewFile() {
        if (hidden_.empty() || kept_)
            return;
        int saved = errno;
        // Only while the hidden name is still this file: after an exchange it may be another.
        struct stat named {
        }, open{};
        if (::fstatat(folderFd_, hidden_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            ::fstat(fd_.get(), &open) == 0 && sameFile(named, open))
            ::unlinkat(folderFd_, hidden_.c_str(), 0);
        errno = saved;
    }

    void create(bool unnamedAllowed) {
        if (unnamedAllowed) {
            fd_.reset(repeatOnEintr(
                [&] { return ::openat(folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); }));
            // Naming it goes through /proc; without /proc it gets a hidden name from the start.
            const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
            if (fd_ && ::flock(fd_.get(), LOCK_EX) == 0 &&
                ::faccessat(AT_FDCWD, self.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0)
                return;
            fd_.reset();
        }
        fd_ = hiddentemporary::createLocked(folderFd_, name_, hidden_, randomUuid);
        if (!fd_)
            throw EnvWriteError::writeFailed(errorText(errno));
    }

    void write(std::string_view text, mode_t mode) {
        // Set after creation, so the umask has no say in the file's mode.
        (void)::fchmod(fd_.get(), mode);
        std::size_t written = 0;
        while (written < text.size()) {
            ssize_t n = ::pwrite(fd_.get(), text.data() + written, text.size() - written,
                                 static_cast<off_t>(written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw EnvWriteError::writeFailed(errorText(errno));
            if (n == 0)
                throw EnvWriteError::writeFailed(errorText(EIO));
            written += static_cast<std::size_t>(n);
        }
        if (repeatOnEintr([&] { return ::fsync(fd_.get()); }) != 0)
            throw EnvWriteError::writeFailed(errorText(errno));
    }

    const std::string& hiddenName() const { return hidden_; }

    // Gives the file a name it may not take from another file. 0, or the error number.
    int takeName(const std::string& name) {
        int rc;
        if (hidden_.empty()) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
            rc = repeatOnEintr([&] {
                return ::linkat(AT_FDCWD, self.c_str(), folderFd_, name.c_str(), AT_SYMLINK_FOLLOW);
            });
            if (rc != 0 && errno == ENOENT)
                rc = repeatOnEintr([&] {
                    return ::linkat(fd_.get(), "", folderFd_, name.c_str(), AT_EMPTY_PATH);
                });
        } else {
            rc = renameExclusive(folderFd_, hidden_, name);
        }
        if (rc != 0)
            return errno;
        hidden_ = name;
        return 0;
    }

    // Gives an unnamed file a hidden name, which a rename needs.
    void takeHiddenName() {
        if (hidden_.empty())
            takeFreshName(hiddentemporary::Kind::partial);
    }

    // Moves the file, named or not, to a new hidden name of the kind.
    void takeFreshName(hiddentemporary::Kind kind) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            int error = takeName(hiddentemporary::nameFor(name_, randomUuid(), kind));
            if (error == 0)
                return;
            if (error != EEXIST)
                throw EnvWriteError::writeFailed(errorText(error));
        }
        throw EnvWriteError::writeFailed(errorText(EEXIST));
    }

    void renamed(std::string name) { hidden_ = std::move(name); }
    void keep() { kept_ = true; }

  private:
    int folderFd_;
    std::string name_;
    UniqueFd fd_;
    std::string hidden_;
    bool kept_ = false;
};

NewFile writeNewFile(std::string_view text, int folderFd, const std::string& name, mode_t mode,
                     const Overrides& overrides) {
    NewFile file(folderFd, name);
    file.create(overrides.unnamedTemporary.value_or(true));
    file.write(text, mode);
    return file;
}

// The file at the name, opened and locked while it is swapped out, so that no clean-up of
// abandoned temporaries takes it for one while it stands under the hidden name.
UniqueFd lockOldFile(int folderFd, const std::string& name, const std::optional<FileID>& expected) {
    UniqueFd fd(repeatOnEintr([&] {
        return ::openat(folderFd, name.c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || idOf(st) != expected)
        return UniqueFd();
    (void)::flock(fd.get(), LOCK_EX | LOCK_NB);
    return fd;
}

[[noreturn]] void throwTrashFailed() {
    try {
        throw;
    } catch (const std::exception& e) {
        throw EnvWriteError::trashFailed(e.what());
    } catch (...) {
        throw EnvWriteError::trashFailed("Unknown error.");
    }
}

// A hidden name nobody holds is what a killed writer left. A swap name holds, after the swap, the
// file that stood at the name, before it a finished new file; a partial name holds new text, or,
// from writers that parked the old file under it, the user's previous file. Each goes to the
// Trash, recorded as coming from the name it stood for, so the user's previous file is never lost
// and no leftover with secret values stays in the folder.
void trashAbandoned(int folderFd, const fs::path& folder, const Trash& trash) {
    try {
        for (auto kind : {hiddentemporary::Kind::swap, hiddentemporary::Kind::partial}) {
            hiddentemporary::forEachAbandoned(
                folderFd, kind, isEnvTemporary, [&](const std::string& found) {
                    const auto stoodFor = hiddentemporary::nameOf(found, kind);
                    trash(folder / found, folder / std::string(*stoodFor));
                });
        }
    } catch (...) {
        throwTrashFailed();
    }
}

} // namespace

EnvDestination destination(const fs::path& file, const Overrides& overrides) {
    auto name = file.filename().string();
    if (!EnvFile::isEnvName(name) || name.find('/') != std::string::npos)
        throw EnvWriteError::notAnEnvName(name);
    std::error_code ec;
    auto parent = fs::absolute(file, ec).parent_path();
    auto folder = fs::canonical(parent, ec);
    if (ec)
        throw EnvWriteError::folderUnavailable(parent.string());
    auto fd = openFolder(folder, std::nullopt);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw EnvWriteError::folderUnavailable(folder.string());
    if (!supportsExclusiveRename(fd.get(), overrides))
        throw EnvWriteError::volumeUnsupported(folder.string());
    auto existing = inspectName(fd.get(), name, folder);
    return EnvDestination{folder, name, idOf(st), existing};
}

fs::path write(std::string_view text, const EnvDestination& destination, bool replace, mode_t mode,
               const Trash& trash, const Overrides& overrides) {
    const auto& name = destination.name;
    const auto& folder = destination.folder;
    auto fd = openFolder(folder, EnvWriteError::changedSincePreview(name));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || idOf(st) != destination.folderID)
        throw EnvWriteError::changedSincePreview(name);
    if (!supportsExclusiveRename(fd.get(), overrides))
        throw EnvWriteError::volumeUnsupported(folder.string());

    auto now = inspectName(fd.get(), name, folder);
    if (!now) {
        // With replace false a file that was seen and is gone now is no reason to stop.
        if (replace && destination.existing)
            throw EnvWriteError::changedSincePreview(name);
    } else {
        if (!replace)
            throw EnvWriteError::exists(name);
        if (destination.existing != now)
            throw EnvWriteError::changedSincePreview(name);
    }
    trashAbandoned(fd.get(), folder, trash);
    auto file = writeNewFile(text, fd.get(), name, mode, overrides);

    auto committed = [&] {
        file.keep();
        (void)repeatOnEintr([&] { return ::fsync(fd.get()); });
        return folder / name;
    };

    if (!now) {
        if (overrides.beforeCommit)
            overrides.beforeCommit();
        const int error = file.takeName(name);
        if (error == 0)
            return committed();
        if (error == EEXIST)
            throw EnvWriteError::exists(name);
        if (refusesRenameFlags(error))
            throw EnvWriteError::volumeUnsupported(folder.string());
        throw EnvWriteError::writeFailed(errorText(error));
    }

    std::optional<FileID> again;
    try {
        again = inspectName(fd.get(), name, folder);
    } catch (const EnvWriteError&) {
    }
    if (again != destination.existing)
        throw EnvWriteError::changedSincePreview(name);

    // Where the file system can swap two names, the new file takes the name in the same step as
    // the old one leaves it, so there is never a moment without the file; the old one, now
    // under the swap name, then goes to the Trash. A writer killed in between leaves it there
    // for the next writer to send to the Trash.
    if (overrides.exchange.value_or(true)) {
        const UniqueFd old = lockOldFile(fd.get(), name, destination.existing);
        if (overrides.beforeCommit)
            overrides.beforeCommit();
        file.takeFreshName(hiddentemporary::Kind::swap);
        const std::string hidden = file.hiddenName();
        if (renameExchanging(fd.get(), hidden, name) == 0) {
            auto swapBack = [&] { return renameExchanging(fd.get(), hidden, name) == 0; };
            if (idAt(fd.get(), hidden) != destination.existing) {
                // Another file took the name at the last moment: it gets it back untouched.
                if (!swapBack())
                    file.keep();
                throw EnvWriteError::changedSincePreview(name);
            }
            try {
                trash(folder / hidden, folder / name);
            } catch (...) {
                if (!swapBack())
                    file.keep();
                throwTrashFailed();
            }
            return committed();
        }
        if (!refusesRenameFlags(errno))
            throw EnvWriteError::writeFailed(errorText(errno));
    }

    // The old file goes to the Trash only once the final rename is known to work here, so a
    // volume that can't rename without replacing never leaves the name empty.
    file.takeHiddenName();
    auto probeName = hiddentemporary::nameFor(name, randomUuid());
    if (renameExclusive(fd.get(), file.hiddenName(), probeName) != 0) {
        if (refusesRenameFlags(errno))
            throw EnvWriteError::volumeUnsupported(folder.string());
        throw EnvWriteError::writeFailed(errorText(errno));
    }
    file.renamed(probeName);
    std::optional<fs::path> trashPath;
    try {
        trashPath = trash(folder / name, folder / name);
    } catch (...) {
        throwTrashFailed();
    }

    if (overrides.beforeCommit)
        overrides.beforeCommit();
    if (renameExclusive(fd.get(), probeName, name) == 0)
        return committed();
    file.keep();
    throw EnvWriteError::commitFailedAfterTrash(trashPath->string(), (folder / probeName).string());
}

} // namespace orrindel::EnvFileWriter
