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
    if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode))
        throw EnvWriteError::notAFile(name);
    if (!S_ISREG(st.st_mode))
        throw EnvWriteError::notRegularFile(name, S_ISFIFO(st.st_mode)   ? "a pipe"
                                                  : S_ISSOCK(st.st_mode) ? "a socket"
                                                                         : "a device");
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

bool isEnvTemporary(std::string_view name) {
    return EnvFile::isEnvName(std::string(name));
}

std::optional<FileID> idAt(int folderFd, const std::string& name) {
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return idOf(st);
}

// The new text, written and flushed before it has any visible name. Where the file system
// allows, it is created unnamed (O_TMPFILE), so a write that is killed leaves nothing behind;
// elsewhere, and whenever it needs a name before its own, it stands under its own name in a
// temporary folder beside it that stays locked while this writer lives, and that the next write
// in the folder clears when its writer died. Removed when it goes away, unless it took its final
// name or is kept.
class NewFile {
  public:
    NewFile(int folderFd, std::string name) : folderFd_(folderFd), name_(std::move(name)) {}
    NewFile(NewFile&& other) noexcept = default;
    NewFile& operator=(NewFile&&) = delete;
    ~NewFile() {
        if (!temporary_ || kept_)
            return;
        int saved = errno;
        // Only while the name is still this file: after a swap it is the replaced one.
        if (hiddentemporary::stillNamed(temporary_.fd(), name_, fd_.get()))
            ::unlinkat(temporary_.fd(), name_.c_str(), 0);
        errno = saved;
    }

    void create(bool unnamedAllowed) {
        if (unnamedAllowed) {
            fd_.reset(repeatOnEintr(
                [&] { return ::openat(folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); }));
            // Naming it goes through /proc; without /proc it gets a temporary folder from the
            // start.
            if (fd_ && ::faccessat(AT_FDCWD, selfPath().c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0)
                return;
            fd_.reset();
        }
        temporary_ = newFolder(hiddentemporary::Kind::partial);
        fd_.reset(repeatOnEintr([&] {
            return ::openat(temporary_.fd(), name_.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        }));
        if (!fd_)
            throw EnvWriteError::writeFailed(errorText(errno));
    }

    void write(std::string_view text, mode_t mode) {
        // Set after creation, so the umask has no say in the file's mode.
        (void)::fchmod(fd_.get(), mode);
        if (!hiddentemporary::writeAndFlush(fd_.get(), text))
            throw EnvWriteError::writeFailed(errorText(errno));
    }

    // The path of the temporary folder's file, which holds this file until it is swapped.
    fs::path path(const fs::path& folder) const { return folder / temporary_.name() / name_; }

    // Gives the file its name in the folder, which it may not take from another file. 0, or the
    // error number.
    int takeName() {
        if (moveInto(folderFd_) != 0)
            return errno;
        temporary_ = {};
        return 0;
    }

    // Moves the file, named or not, into a new temporary folder of the kind. 0, or the error
    // number of the move.
    int moveToNewFolder(hiddentemporary::Kind kind) {
        auto next = newFolder(kind);
        if (moveInto(next.fd()) != 0)
            return errno;
        temporary_ = std::move(next);
        return 0;
    }

    // Swaps the file in the temporary folder with the one at its name in the folder; the file
    // that stood at the name is then in the temporary folder. 0, or the error number.
    int exchange() {
        return repeatOnEintr([&] {
                   return ::renameat2(temporary_.fd(), name_.c_str(), folderFd_, name_.c_str(),
                                      RENAME_EXCHANGE);
               }) == 0
                   ? 0
                   : errno;
    }

    // What is in the temporary folder under the file's name.
    std::optional<FileID> inTemporary() const { return idAt(temporary_.fd(), name_); }

    bool named() const { return static_cast<bool>(temporary_); }
    void keep() { kept_ = true; }

  private:
    std::string selfPath() const { return "/proc/self/fd/" + std::to_string(fd_.get()); }

    hiddentemporary::TemporaryFolder newFolder(hiddentemporary::Kind kind) const {
        auto folder = hiddentemporary::TemporaryFolder::create(folderFd_, name_, kind, randomUuid);
        if (!folder)
            throw EnvWriteError::writeFailed(errorText(errno));
        return folder;
    }

    // Puts the file under its name in the given folder, never in place of another file; 0, or
    // -1 with errno set.
    int moveInto(int targetFd) {
        if (temporary_)
            return repeatOnEintr([&] {
                return ::renameat2(temporary_.fd(), name_.c_str(), targetFd, name_.c_str(),
                                   RENAME_NOREPLACE);
            });
        return hiddentemporary::linkUnnamed(fd_.get(), targetFd, name_);
    }

    int folderFd_;
    std::string name_;
    hiddentemporary::TemporaryFolder temporary_;
    UniqueFd fd_;
    bool kept_ = false;
};

NewFile writeNewFile(std::string_view text, int folderFd, const std::string& name, mode_t mode,
                     const Overrides& overrides) {
    NewFile file(folderFd, name);
    file.create(overrides.unnamedTemporary.value_or(true));
    file.write(text, mode);
    return file;
}

// The description of the exception being handled.
std::string currentReason() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error.";
    }
}

[[noreturn]] void throwTrashFailed() {
    throw EnvWriteError::trashFailed(currentReason());
}

// A temporary folder, or hidden name, that nobody holds is what a killed writer left. A swap
// holds, after the swap, the file that stood at the name, before it a finished new file; a
// partial one holds new text, or, from writers that parked the old file under a partial name,
// the user's previous file. Each goes to the Trash, recorded as coming from the name it stood
// for, so the user's previous file is never lost and no leftover with secret values stays in the
// folder. Earlier versions left hidden names beside the file, which are still cleared.
void trashAbandoned(int folderFd, const fs::path& folder, const Trash& trash) {
    // The leftover being moved, as a path within the folder: the one the refusal names.
    std::string leftover;
    try {
        for (auto kind : {hiddentemporary::Kind::swap, hiddentemporary::Kind::partial}) {
            hiddentemporary::forEachAbandonedFolder(
                folderFd, kind, isEnvTemporary, [&](const std::string& found, int foundFd) {
                    const std::string stoodFor(*hiddentemporary::folderNameOf(found, kind));
                    struct stat st {};
                    if (::fstatat(foundFd, stoodFor.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISREG(st.st_mode)) {
                        leftover = found + "/" + stoodFor;
                        trash(folder / found / stoodFor, folder / stoodFor);
                    }
                });
            hiddentemporary::forEachAbandoned(
                folderFd, kind, isEnvTemporary, [&](const std::string& found) {
                    const auto stoodFor = hiddentemporary::nameOf(found, kind);
                    leftover = found;
                    trash(folder / found, folder / std::string(*stoodFor));
                });
        }
    } catch (...) {
        throw EnvWriteError::leftoverTrashFailed(leftover, currentReason());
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
        const int error = file.takeName();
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
    // the old one leaves it, so there is never a moment without the file; the old one, now in
    // the swap folder, then goes to the Trash. A writer killed in between leaves it there for the
    // next writer to send to the Trash.
    if (overrides.exchange.value_or(true)) {
        if (overrides.beforeCommit)
            overrides.beforeCommit();
        if (const int error = file.moveToNewFolder(hiddentemporary::Kind::swap))
            throw EnvWriteError::writeFailed(errorText(error));
        const int error = file.exchange();
        if (error == 0) {
            auto swapBack = [&] { return file.exchange() == 0; };
            if (file.inTemporary() != destination.existing) {
                // Another file took the name at the last moment: it gets it back untouched.
                if (!swapBack())
                    file.keep();
                throw EnvWriteError::changedSincePreview(name);
            }
            try {
                trash(file.path(folder), folder / name);
            } catch (...) {
                if (!swapBack())
                    file.keep();
                throwTrashFailed();
            }
            return committed();
        }
        if (!refusesRenameFlags(error))
            throw EnvWriteError::writeFailed(errorText(error));
    }

    // The old file goes to the Trash only once the final rename is known to work here, so a
    // volume that can't rename without replacing never leaves the name empty.
    if (!file.named()) {
        if (const int error = file.moveToNewFolder(hiddentemporary::Kind::partial))
            throw EnvWriteError::writeFailed(errorText(error));
    }
    if (const int error = file.moveToNewFolder(hiddentemporary::Kind::partial)) {
        if (refusesRenameFlags(error))
            throw EnvWriteError::volumeUnsupported(folder.string());
        throw EnvWriteError::writeFailed(errorText(error));
    }
    std::optional<fs::path> trashPath;
    try {
        trashPath = trash(folder / name, folder / name);
    } catch (...) {
        throwTrashFailed();
    }

    if (overrides.beforeCommit)
        overrides.beforeCommit();
    if (file.takeName() == 0)
        return committed();
    file.keep();
    throw EnvWriteError::commitFailedAfterTrash(trashPath->string(), file.path(folder).string());
}

} // namespace orrindel::EnvFileWriter
