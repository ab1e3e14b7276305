/*
 * Puts backup bytes on disk under a name that nothing else holds, and counts the backups in a
 * folder. Both write functions check size and folder, then give a list of candidate names to
 * writeExclusive. That writes and flushes one hidden temporary, moves it to the first free name by
 * calls that refuse to overwrite, syncs the folder and reads the file back. Where the volume
 * supports neither call, writeDirect starts again and creates the file under its final name.
 * Cleanup goes through removeIfSame, which needs the identity taken from the open descriptor.
 */
#include "core/backup/BackupFiles.h"

#include "core/backup/BackupFilesError.h"
#include "core/backup/CalendarFields.h"
#include "core/platform/HiddenTemporary.h"
#include "core/platform/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace orrindel::BackupFiles {
namespace {

// Device and inode together tell one file from another whatever its path; inode numbers alone
// repeat across volumes.
struct Identity {
    dev_t device;
    ino_t inode;
};

// `exists` sends the caller on to the next candidate, `unsupported` to writeDirect; only `failed`
// carries an error number.
enum class Place { placed, exists, unsupported, failed };
struct PlaceResult {
    Place kind;
    int error = 0;
};

// Without trailing separators, and "." for the current folder.
Path clean(const Path& path) {
    std::string text = path.string();
    // The size test keeps the root: "/a//" becomes "/a", while "/" stays "/".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text.empty() ? Path(".") : Path(text);
}

Path parentOf(const Path& path) {
    // Cleaned first, because parent_path of "a/b/" is "a/b", the folder itself. A bare "x" has the
    // parent ".", and "/" and "." are their own parents, which ensureFolder uses to end its climb.
    Path parent = clean(path).parent_path();
    return parent.empty() ? Path(".") : parent;
}

void checkSize(const Bytes& bytes, const Options& options) {
    // Exactly the limit still passes.
    if (bytes.size() > options.sizeLimit)
        throw BackupFilesError::tooLarge();
}

BackupFilesError folderFailure(const Path& folder, int error) {
    return BackupFilesError::folderUnavailable(folder.string(),
                                               std::generic_category().message(error));
}

// 0 when `path` is a folder (symbolic links followed), else the error number that says why not.
int folderError(const Path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// The folder is made with every missing folder above it (a new account's home may have no
// Documents yet), with default permissions. A failure names the folder and the system's reason.
void ensureFolder(const Path& folder) {
    std::vector<Path> missing;
    // Climbs until a folder exists: for "/home/u/Documents/B" with only "/home/u" there, it
    // collects B, then Documents.
    for (Path at = folder;; at = parentOf(at)) {
        const int error = folderError(at);
        if (error == 0)
            break;
        // Only a missing level can be made. A file in the way (ENOTDIR) or a refused lookup
        // (EACCES) ends the attempt before anything is created.
        if (error != ENOENT)
            throw folderFailure(folder, error);
        missing.push_back(at);
        if (parentOf(at) == at)
            break;
    }
    // Backwards, so the outermost folder comes first: mkdir makes one level and needs its parent
    // to exist.
    for (auto level = missing.rbegin(); level != missing.rend(); ++level)
        // Another program may make the same folder meanwhile; the check below tells.
        if (::mkdir(level->c_str(), 0777) != 0 && errno != EEXIST)
            throw folderFailure(folder, errno);
    // EEXIST from mkdir also covers a plain file of that name; this check then reports ENOTDIR.
    if (const int error = folderError(folder))
        throw folderFailure(folder, error);
}

// Linux has no volume name to show, so the folder's path stands for it.
BackupFilesError writeFailure(const Path& folder, int error) {
    return BackupFilesError::writeFailed(folder.string(), std::generic_category().message(error));
}

std::string uuid(const RandomSource& random) {
    std::uint8_t b[16];
    random(b);
    // Sets the version 4 and variant bits of a random UUID: 0xff becomes 0x4f here and 0xbf in
    // byte 8. The other 122 bits stay random.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // Dashes after 4, 6, 8 and 10 bytes give the usual 8-4-4-4-12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += hex[b[i] >> 4];
        text += hex[b[i] & 15];
    }
    return text;
}

UniqueFd openRetrying(const Path& path, int flags, mode_t mode = 0) {
    int fd;
    // An open interrupted by a signal is tried again. After any other failure the caller reads
    // errno, so nothing may come between that would change it.
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return UniqueFd(fd);
}

// 0 when every byte is written and flushed, else the error number.
int writeAll(int fd, const Bytes& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return hiddentemporary::writeAndFlush(fd, text) ? 0 : errno;
}

// Only the file we created goes: never one that has taken its name meanwhile.
void removeIfSame(const Path& path, const Identity& identity) {
    struct stat st {};
    // lstat does not follow a symbolic link, so a link now at this path fails the regular-file
    // test and stays. A file that is already gone is no error.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == identity.device &&
        st.st_ino == identity.inode)
        ::unlink(path.c_str());
}

// Flushing a file does not make its folder entry durable, so the folder is flushed too. This is
// best effort: a failure is not reported, and the read-back decides the result.
void syncFolder(const Path& folder) {
    UniqueFd fd = openRetrying(folder, O_RDONLY | O_DIRECTORY);
    if (!fd)
        return;
    while (::fsync(fd.get()) != 0 && errno == EINTR) {
    }
}

std::optional<Bytes> readBack(const Path& path) {
    // With O_NOFOLLOW a symbolic link at the final name fails to open instead of having its target
    // compared.
    UniqueFd fd = openRetrying(path, O_RDONLY | O_NOFOLLOW);
    if (!fd)
        return std::nullopt;
    constexpr std::size_t chunk = 64 * 1024;
    Bytes out;
    for (;;) {
        const std::size_t offset = out.size();
        // The buffer grows by a chunk before each read and is cut to what arrived, so a short read
        // leaves no zero tail. A file of 100,000 bytes gives 65,536, then 34,464, then 0, which
        // ends the loop.
        out.resize(offset + chunk);
        const ssize_t n = ::pread(fd.get(), out.data() + offset, chunk, static_cast<off_t>(offset));
        if (n < 0) {
            // Cut back before the retry, since the next offset is taken from the size.
            out.resize(offset);
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        out.resize(offset + static_cast<std::size_t>(n));
        if (n == 0)
            return out;
    }
}

bool readsBackEqual(const Path& path, const Bytes& bytes, const Options& options) {
    std::optional<Bytes> back;
    if (options.readBackOverride) {
        try {
            back = options.readBackOverride(path);
        } catch (...) {
            back.reset();
        }
    } else {
        back = readBack(path);
    }
    // Nothing read back counts as a mismatch.
    return back && *back == bytes;
}

PlaceResult moveIntoPlace(const Path& temp, const Path& target, const Identity& identity,
                          const Options& options) {
    // Both calls below go through this, so one override governs both: EPERM, for example, passes
    // the rename, then the link, and ends as `unsupported`.
    auto attempt = [&](auto call) -> int {
        if (options.placeErrnoOverride)
            return *options.placeErrnoOverride;
        return call() == 0 ? 0 : errno;
    };
    int error = attempt([&] {
        // RENAME_NOREPLACE joins the test for a taken name and the move in one step, so a file
        // appearing at the last moment is not overwritten. On EEXIST the temporary keeps its name,
        // ready for the next candidate.
        return ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    });
    if (error == 0)
        return {Place::placed};
    if (error == EEXIST)
        return {Place::exists};
    if (!isUnsupportedErrno(error))
        return {Place::failed, error};
    // link refuses a taken name as well. On success the file has two names, so the temporary one
    // is removed; a rename leaves nothing to remove.
    error = attempt([&] { return ::link(temp.c_str(), target.c_str()); });
    if (error == 0) {
        removeIfSame(temp, identity);
        return {Place::placed};
    }
    if (error == EEXIST)
        return {Place::exists};
    if (isUnsupportedErrno(error))
        return {Place::unsupported};
    return {Place::failed, error};
}

// For volumes that can neither rename exclusively nor link: the file is created under its final
// name. A write that fails takes its file away again, so no half-written backup is left behind.
Path writeDirect(const Bytes& bytes, const Path& folder, const std::vector<std::string>& candidates,
                 const Options& options) {
    for (const std::string& name : candidates) {
        const Path target = folder / name;
        // O_EXCL does the work of the exclusive move: any existing entry, even a dangling link,
        // gives EEXIST and the next candidate is tried. Only the owner gets access.
        UniqueFd fd = openRetrying(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (!fd) {
            if (errno == EEXIST)
                continue;
            throw writeFailure(folder, errno);
        }
        struct stat st {};
        // Without an identity removeIfSame cannot be used, so the file stays and the error names
        // its path.
        if (::fstat(fd.get(), &st) != 0)
            throw BackupFilesError::notVerified(target.string());
        const Identity identity{st.st_dev, st.st_ino};
        if (const int error = writeAll(fd.get(), bytes)) {
            fd.reset();
            removeIfSame(target, identity);
            throw writeFailure(folder, error);
        }
        fd.reset();
        syncFolder(folder);
        // A file that was written but reads back differently is left in place, and no further name
        // is tried.
        if (readsBackEqual(target, bytes, options))
            return target;
        throw BackupFilesError::notVerified(target.string());
    }
    throw BackupFilesError::exists(candidates.front());
}

Path writeExclusive(const Bytes& bytes, const Path& folder,
                    const std::vector<std::string>& candidates, const Options& options) {
    const UniqueFd folderFd = openRetrying(folder, O_RDONLY | O_DIRECTORY);
    if (!folderFd)
        throw writeFailure(folder, errno);
    // Temporaries of writers that were killed go before this one is made.
    hiddentemporary::removeAbandoned(
        folderFd.get(), [](std::string_view name) { return name.ends_with(extension); });
    std::string tempName;
    // The call fills in `tempName`; the callback supplies the UUID for it.
    UniqueFd fd = hiddentemporary::createLocked(folderFd.get(), candidates.front(), tempName,
                                                [&] { return uuid(options.random); });
    if (!fd)
        throw writeFailure(folder, errno);
    const Path temp = folder / tempName;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw writeFailure(folder, errno);
    // A rename or link keeps device and inode, so this identity holds under either name.
    const Identity identity{st.st_dev, st.st_ino};
    if (const int error = writeAll(fd.get(), bytes)) {
        removeIfSame(temp, identity);
        throw writeFailure(folder, error);
    }
    // An error from the hook passes through unchanged, but the temporary goes first.
    if (options.afterWrite) {
        try {
            options.afterWrite();
        } catch (...) {
            removeIfSame(temp, identity);
            throw;
        }
    }
    // A taken name costs only another move; the bytes are not written again.
    for (const std::string& name : candidates) {
        const Path target = folder / name;
        const PlaceResult result = moveIntoPlace(temp, target, identity, options);
        switch (result.kind) {
        case Place::placed:
            syncFolder(folder);
            if (readsBackEqual(target, bytes, options))
                return target;
            throw BackupFilesError::notVerified(target.string());
        case Place::exists:
            continue;
        case Place::unsupported:
            removeIfSame(temp, identity);
            // The temporary is given up before writeDirect writes the bytes afresh, beginning
            // again at the first candidate.
            fd.reset();
            return writeDirect(bytes, folder, candidates, options);
        case Place::failed:
            removeIfSame(temp, identity);
            throw writeFailure(folder, result.error);
        }
    }
    // Every candidate was taken: 99 names from writeNew, one from writeTo. The error names the
    // first.
    removeIfSame(temp, identity);
    throw BackupFilesError::exists(candidates.front());
}

// Lets unique_ptr close the folder on each way out of folderSummary, throws included.
struct DirClose {
    void operator()(DIR* d) const { ::closedir(d); }
};

} // namespace

// renameat2 reports a flag the file system lacks as EINVAL, and link reports missing hard-link
// support as EPERM. EPERM can have other causes too; it still leads to the next method, not to a
// failure.
bool isUnsupportedErrno(int error) {
    // ENOSYS: a kernel or C library without the exclusive rename.
    return error == EPERM || error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP ||
           error == ENOSYS;
}

std::string fileName(Date date, std::string_view computerName) {
    const std::tm local = calendarFields(date, CalendarZone::local);
    char stamp[64];
    // tm counts years from 1900 and months from 0, so 124 and 2 print as 2024-03. 7:08:09 becomes
    // "070809", without colons.
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::string name(computerName);
    for (char& c : name)
        if (c == '/' || c == ':')
            c = '-';
    return "Orrindel " + std::string(stamp) + " " + name + std::string(extension);
}

Path writeNew(const Bytes& bytes, const Path& folder, std::string_view baseName,
              const Options& options) {
    // Checked before ensureFolder, so that bytes over the limit create no folders.
    checkSize(bytes, options);
    const Path dir = clean(folder);
    ensureFolder(dir);
    std::string base(baseName);
    // A base name given with the extension loses it, so the second candidate for
    // "x.orrindel-backup" is "x 2.orrindel-backup".
    if (base.ends_with(extension))
        base.erase(base.size() - extension.size());
    std::vector<std::string> candidates{base + std::string(extension)};
    for (int n = 2; n <= 99; ++n)
        candidates.push_back(base + " " + std::to_string(n) + std::string(extension));
    return writeExclusive(bytes, dir, candidates, options);
}

void writeTo(const Bytes& bytes, const Path& location, const Options& options) {
    checkSize(bytes, options);
    const Path parent = parentOf(location);
    if (const int error = folderError(parent))
        throw folderFailure(parent, error);
    const std::string name = clean(location).filename().string();
    struct stat st {};
    // Saves writing a temporary when the name is plainly taken; lstat counts a dangling link as
    // taken too. A name taken after this point is caught by the exclusive move.
    if (::lstat(clean(location).c_str(), &st) == 0)
        throw BackupFilesError::exists(name);
    writeExclusive(bytes, parent, {name}, options);
}

FolderSummary folderSummary(const Path& folder) {
    if (const int error = folderError(folder)) {
        if (error == ENOENT)
            return {};
        throw folderFailure(folder, error);
    }
    std::unique_ptr<DIR, DirClose> dir(::opendir(folder.c_str()));
    if (!dir)
        throw folderFailure(folder, errno);

    FolderSummary summary;
    timespec newestTime{};
    for (;;) {
        // readdir returns null both at the end and on failure. Only errno tells them apart, so it
        // must be zero before each call.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                throw folderFailure(folder, errno);
            break;
        }
        const std::string_view name = entry->d_name;
        // Names with a leading dot do not enter the count. ".A.orrindel-backup.icloud" raises
        // `notDownloaded` and adds nothing to the size.
        if (name.starts_with(".")) {
            if (name.ends_with(".orrindel-backup.icloud"))
                ++summary.notDownloaded;
            continue;
        }
        if (!name.ends_with(extension))
            continue;
        const Path path = folder / std::string(name);
        struct stat file {};
        // Links, folders and entries that vanished since readdir are passed over.
        if (::lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode))
            continue;
        ++summary.count;
        summary.totalBytes += file.st_size;
        const timespec t = file.st_mtim;
        // Nanoseconds decide between equal seconds; on a full tie the entry read first stays. The
        // first file is taken whatever its time.
        if (!summary.newest || t.tv_sec > newestTime.tv_sec ||
            (t.tv_sec == newestTime.tv_sec && t.tv_nsec > newestTime.tv_nsec)) {
            summary.newest = path;
            newestTime = t;
        }
    }
    return summary;
}

} // namespace orrindel::BackupFiles
