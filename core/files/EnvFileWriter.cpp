#include "core/files/EnvFileWriter.h"

#include "core/files/EnvFile.h"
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

std::string temporaryName(const std::string& name) {
    return "." + name + "." + randomUuid() + ".partial";
}

// The hidden file that holds the new text until it takes its name; removed unless kept.
class Temporary {
  public:
    Temporary(int folderFd, std::string name) : folderFd_(folderFd), name_(std::move(name)) {}
    Temporary(Temporary&& other) noexcept
        : folderFd_(other.folderFd_), name_(std::exchange(other.name_, {})) {}
    Temporary& operator=(Temporary&&) = delete;
    ~Temporary() {
        if (!name_.empty()) {
            int saved = errno;
            ::unlinkat(folderFd_, name_.c_str(), 0);
            errno = saved;
        }
    }

    const std::string& name() const { return name_; }
    void renamed(std::string name) { name_ = std::move(name); }
    void keep() { name_.clear(); }

  private:
    int folderFd_;
    std::string name_;
};

Temporary writeTemporary(std::string_view text, int folderFd, const std::string& name,
                         mode_t mode) {
    auto tempName = temporaryName(name);
    UniqueFd fd(repeatOnEintr([&] {
        return ::openat(folderFd, tempName.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }));
    if (!fd)
        throw EnvWriteError::writeFailed(errorText(errno));
    Temporary temporary(folderFd, tempName);
    // Set after creation, so the umask has no say in the file's mode.
    (void)::fchmod(fd.get(), mode);
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::pwrite(fd.get(), text.data() + written, text.size() - written,
                             static_cast<off_t>(written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EnvWriteError::writeFailed(errorText(errno));
        if (n == 0)
            throw EnvWriteError::writeFailed(errorText(EIO));
        written += static_cast<std::size_t>(n);
    }
    if (repeatOnEintr([&] { return ::fsync(fd.get()); }) != 0)
        throw EnvWriteError::writeFailed(errorText(errno));
    return temporary;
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
    std::optional<fs::path> trashPath;
    auto temporary = [&] {
        if (!now) {
            // With replace false a file that was seen and is gone now is no reason to stop.
            if (replace && destination.existing)
                throw EnvWriteError::changedSincePreview(name);
            return writeTemporary(text, fd.get(), name, mode);
        }
        if (!replace)
            throw EnvWriteError::exists(name);
        if (destination.existing != now)
            throw EnvWriteError::changedSincePreview(name);
        return writeTemporary(text, fd.get(), name, mode);
    }();

    if (now) {
        std::optional<FileID> again;
        try {
            again = inspectName(fd.get(), name, folder);
        } catch (const EnvWriteError&) {
        }
        if (again != destination.existing)
            throw EnvWriteError::changedSincePreview(name);
        // The old file goes to the Trash only once the final rename is known to work here, so a
        // volume that can't rename without replacing never leaves the name empty.
        auto probeName = temporaryName(name);
        if (renameExclusive(fd.get(), temporary.name(), probeName) != 0) {
            if (refusesRenameFlags(errno))
                throw EnvWriteError::volumeUnsupported(folder.string());
            throw EnvWriteError::writeFailed(errorText(errno));
        }
        temporary.renamed(probeName);
        try {
            trashPath = trash(folder / name);
        } catch (const std::exception& e) {
            throw EnvWriteError::trashFailed(e.what());
        } catch (...) {
            throw EnvWriteError::trashFailed("Unknown error.");
        }
    }

    if (overrides.beforeCommit)
        overrides.beforeCommit();
    if (renameExclusive(fd.get(), temporary.name(), name) == 0) {
        temporary.keep();
        (void)repeatOnEintr([&] { return ::fsync(fd.get()); });
        return folder / name;
    }
    int error = errno;
    if (trashPath) {
        auto temporaryPath = folder / temporary.name();
        temporary.keep();
        throw EnvWriteError::commitFailedAfterTrash(trashPath->string(), temporaryPath.string());
    }
    if (error == EEXIST)
        throw EnvWriteError::exists(name);
    if (refusesRenameFlags(error))
        throw EnvWriteError::volumeUnsupported(folder.string());
    throw EnvWriteError::writeFailed(errorText(error));
}

} // namespace orrindel::EnvFileWriter
