/*
 * Keeps one private folder per recorded change, holding copies of a file's bytes and an entry.json
 * that describes them. record prepares the root, writes the copies first and the description last,
 * and syncs the folders before it returns, so a folder without a description is an unfinished one.
 * discard and entries read the description back and accept it only when its id equals the folder's
 * name. entries also clears away old unfinished folders. Ownership, mode and file type are tested
 * with calls that do not follow links.
 */
#include "core/files/FileHistory.h"

#include "core/files/FileErrors.h"
#include "core/platform/Sha256.h"
#include "core/platform/UniqueFd.h"
#include "core/platform/Uuid.h"
#include "core/store/IsoDate.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace orrindel {

namespace fs = std::filesystem;

FileHistory::UnsafeLocation::UnsafeLocation(std::string p)
    : DescribedError("Orrindel won't save file history in " + p +
                     " because it isn't a private folder owned by you. Nothing was changed."),
      path(std::move(p)) {}

FileHistory::UnsafeEntry::UnsafeEntry(std::string i)
    : DescribedError("Orrindel won't touch the history item \"" + i +
                     "\" because its name isn't a plain folder name. Nothing was changed."),
      id(std::move(i)) {}

// guardTop is the highest folder whose ownership is checked; the data home above it is not
// examined.
FileHistory FileHistory::inDataHome(const fs::path& dataHome) {
    FileHistory history;
    history.guardTop = dataHome / "Orrindel";
    history.root = history.guardTop / "File History";
    return history;
}

FileHistory FileHistory::atHome(const fs::path& home,
                                const std::optional<std::string>& xdgDataHome) {
    // A relative value is ignored like a missing one, so it cannot tie the history to the working
    // directory.
    if (xdgDataHome && fs::path(*xdgDataHome).is_absolute())
        return inDataHome(*xdgDataHome);
    return inDataHome(home / ".local" / "share");
}

// Root and top are the same, so only this one folder is checked.
FileHistory FileHistory::atRoot(const fs::path& root) {
    FileHistory history;
    history.root = root;
    history.guardTop = root;
    return history;
}

namespace {

// Gives equal folders equal text: "/a/b/" and "/a/./b" both become "/a/b". The size test keeps "/"
// from becoming empty.
std::string normalPath(const fs::path& p) {
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Only a missing file gives nothing; other failures throw, so a caller does not take an unreadable
// copy for an absent one.
std::optional<Bytes> readIfPresent(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw fileWriteError(file);
    }
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        throw fileWriteError(file);
    return readAll(fd.get(), file);
}

std::optional<FileHistoryEntry> readEntryJson(const fs::path& folder) {
    try {
        UniqueFd fd(::open((folder / "entry.json").c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd)
            return std::nullopt;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            return std::nullopt;
        return FileHistoryEntry::fromJson(toString(readAll(fd.get(), std::nullopt)));
    } catch (const FileWriteError&) {
        return std::nullopt;
    }
}

// Creation time of a folder; the change time stands in where the file system has none.
std::pair<std::int64_t, std::int64_t> birthTime(const fs::path& folder) {
    struct statx sx {};
    // The result only breaks ties in the sort of entries, so a failure falls back to zero instead
    // of throwing.
    if (::statx(AT_FDCWD, folder.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_CTIME, &sx) != 0)
        return {0, 0};
    if (sx.stx_mask & STATX_BTIME)
        return {sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec};
    return {sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec};
}

// A recording that was killed leaves a folder with copies and no description; it never lists
// and nothing else removes it. Only folders of ours with the entry shape, holding nothing but
// the copies (and at most an empty "entry.json"), untouched for this long, count as abandoned.
constexpr std::int64_t abandonedAfterSeconds = 10 * 60;

// The caller deletes on a true answer, so a failed call or an unexpected item means false.
bool isAbandonedEntry(const fs::path& folder, std::int64_t now) {
    struct statx sx {};
    if (::statx(AT_FDCWD, folder.c_str(), AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_UID | STATX_MTIME | STATX_CTIME, &sx) != 0 ||
        !S_ISDIR(sx.stx_mode) || sx.stx_uid != ::getuid())
        return false;
    // The later of the two times counts. Touched 300 seconds ago gives 300 < 600, so the recording
    // may still be running; a time in the future gives a negative age, and the folder is kept too.
    const std::int64_t touched = std::max(sx.stx_mtime.tv_sec, sx.stx_ctime.tv_sec);
    if (now - touched < abandonedAfterSeconds)
        return false;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return false;
    for (const auto& item : it) {
        const std::string name = item.path().filename().string();
        struct stat st {};
        if (::lstat(item.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        if (name == "entry.json" && st.st_size != 0)
            return false;
        if (name != "entry.json" && name != "before" && name != "written")
            return false;
    }
    return true;
}

// Removes by name rather than recursively, so if anything else has appeared, rmdir fails and the
// folder stays. Failures are ignored; a later listing can try again.
void removeAbandonedEntry(const fs::path& folder) {
    for (const char* name : {"before", "written", "entry.json"})
        ::unlink((folder / name).c_str());
    ::rmdir(folder.c_str());
}

} // namespace

void FileHistory::checkPrivateFolders() const {
    std::vector<fs::path> chain;
    const std::string top = normalPath(guardTop);
    fs::path current = root;
    while (true) {
        chain.push_back(current);
        if (normalPath(current) == top)
            break;
        fs::path parent = fs::path(normalPath(current)).parent_path();
        // Ends the walk at the top of the path if guardTop does not lie above root.
        if (normalPath(parent) == normalPath(current) || parent.empty())
            break;
        current = parent;
    }
    const std::string rootPath = normalPath(root);
    for (const auto& folder : chain) {
        struct stat st {};
        // Folders that do not exist yet pass, because prepareRoot makes them after its first
        // check.
        if (::lstat(folder.c_str(), &st) != 0)
            continue;
        // Only the root must be closed to others: 0750 & 077 leaves 050 and is refused, 0700
        // leaves 0. The folders above it need just the right owner and type.
        const bool isRoot = normalPath(folder) == rootPath;
        if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (isRoot && (st.st_mode & 077)))
            throw UnsafeLocation(folder.string());
    }
}

namespace {
// mkdir's mode passes through the umask, which may take even the owner's bits away. The folder
// was made a moment ago inside a folder that only the user can change. (fchmodat without
// following links would need /proc here.)
void setPrivateMode(const fs::path& folder) {
    if (::chmod(folder.c_str(), 0700) != 0)
        throw fileWriteError(folder);
}

// Every missing folder of the chain gets mode 0700; existing ones are left as they are.
void makeFolderChain(const fs::path& folder) {
    std::vector<fs::path> missing;
    fs::path current = fs::path(normalPath(folder));
    while (!current.empty()) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) == 0)
            break;
        missing.push_back(current);
        fs::path parent = current.parent_path();
        if (parent == current)
            break;
        current = parent;
    }
    // missing runs from the deepest folder upward, so it is walked backwards to make parents
    // first. EEXIST means another process made the folder meanwhile.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) == 0)
            setPrivateMode(*it);
        else if (errno != EEXIST)
            throw fileWriteError(*it);
    }
}
} // namespace

void FileHistory::prepareRoot() const {
    // Checked before anything is made, so nothing is created below a folder that fails, and again
    // afterwards, since another process may have put something in place meanwhile.
    checkPrivateFolders();
    makeFolderChain(fs::path(normalPath(root)).parent_path());
    struct stat st {};
    if (::lstat(root.c_str(), &st) != 0 && errno == ENOENT)
        makePrivateFolder(root);
    checkPrivateFolders();
    // checkPrivateFolders skips missing folders, so the root's existence needs its own test.
    if (::lstat(root.c_str(), &st) != 0)
        throw UnsafeLocation(root.string());
}

// An existing folder is an error here, so a new entry cannot land in an old one. If the mode can't
// be set, the folder is taken away again.
void FileHistory::makePrivateFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0)
        throw fileWriteError(folder);
    try {
        setPrivateMode(folder);
    } catch (const FileWriteError&) {
        ::rmdir(folder.c_str());
        throw;
    }
}

std::string FileHistory::sha256Hex(const Bytes& bytes) {
    return sha256HexString(sha256(bytes));
}

void FileHistory::writeNewFile(const fs::path& file, const Bytes& bytes) {
    // O_EXCL and O_NOFOLLOW make this fail rather than write into a file or link already there.
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd)
        throw fileWriteError(file);
    // The creation mode passes through the umask; the copies are the user's alone either way.
    if (::fchmod(fd.get(), 0600) != 0)
        throw fileWriteError(file);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw fileWriteError(file);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0)
        throw fileWriteError(file);
}

// A file's own fsync need not save its name in the folder, so the folder is synced as well.
void FileHistory::syncFolder(const fs::path& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd || ::fsync(fd.get()) != 0)
        throw fileWriteError(folder);
}

std::string FileHistory::randomUuid() {
    return ::orrindel::randomUuid();
}

FileHistoryEntry FileHistory::record(const std::string& path, const std::string& action,
                                     const std::optional<Bytes>& before,
                                     const std::optional<Bytes>& written,
                                     const std::optional<FileHistoryEntry::Markers>& markers,
                                     const std::optional<std::string>& importedFrom,
                                     Date date) const {
    prepareRoot();
    // The same whole-second date goes into the id and the description, so the two agree.
    const Date when = isodate::wholeSeconds(date);
    const auto stamp = isodate::format(when);
    if (!stamp)
        throw std::invalid_argument("The clock gave a date that can't be kept in File History.");
    FileHistoryEntry entry;
    entry.id = *stamp + "-" + newUuid();
    entry.path = path;
    entry.date = when;
    entry.action = action;
    if (before)
        entry.beforeSHA256 = sha256Hex(*before);
    if (written)
        entry.writtenSHA256 = sha256Hex(*written);
    entry.markers = markers;
    entry.importedFrom = importedFrom;

    const fs::path folder = root / entry.id;
    makePrivateFolder(folder);
    try {
        if (before)
            writeFile(folder / "before", *before);
        if (written)
            writeFile(folder / "written", *written);
        // Must stay last: isAbandonedEntry takes a folder without a description for an unfinished
        // recording.
        writeFile(folder / "entry.json", toBytes(entry.toJson()));
        syncFolder(folder);
        // The root is synced too, because the new folder's name is stored there.
        syncFolder(root);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        throw;
    }
    return entry;
}

void FileHistory::discard(const std::string& id) const {
    // The id becomes part of a path that is deleted, so its shape is tested before it is joined to
    // the root.
    if (!isEntryId(id))
        throw UnsafeEntry(id);
    prepareRoot();
    const fs::path folder = root / id;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        throw UnsafeEntry(id);
    const auto entry = readEntryJson(folder);
    if (!entry || entry->id != id)
        throw UnsafeEntry(id);
    // entry.json comes last in the removal below, so if an earlier unlink fails, the entry keeps
    // its description and discard can be called again.
    static const std::array<const char*, 3> kNames{"before", "written", "entry.json"};
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        throw UnsafeEntry(id);
    // The names are checked before the first unlink, so an unknown file leaves the entry
    // untouched.
    for (const auto& item : it) {
        const std::string name = item.path().filename().string();
        if (std::find(kNames.begin(), kNames.end(), name) == kNames.end())
            throw UnsafeEntry(id);
    }
    for (const char* name : kNames) {
        const fs::path file = folder / name;
        struct stat fst {};
        // A copy may be absent by design, as "before" is for a created file.
        if (::lstat(file.c_str(), &fst) != 0)
            continue;
        if (!S_ISREG(fst.st_mode))
            throw UnsafeEntry(id);
        if (::unlink(file.c_str()) != 0)
            throw fileWriteError(file);
    }
    if (::rmdir(folder.c_str()) != 0)
        throw fileWriteError(folder);
}

std::vector<FileHistoryEntry> FileHistory::entries() const {
    struct Listed {
        FileHistoryEntry entry;
        std::pair<std::int64_t, std::int64_t> birth;
    };
    std::vector<Listed> listed;
    std::error_code error;
    fs::directory_iterator it(root, error);
    if (error)
        return {};
    // A root that fails the check is still listed, but nothing in it is deleted.
    bool privateRoot = true;
    try {
        checkPrivateFolders();
    } catch (const UnsafeLocation&) {
        privateRoot = false;
    }
    const auto now = static_cast<std::int64_t>(clock().unixSeconds());
    for (const auto& item : it) {
        const std::string name = item.path().filename().string();
        auto entry = readEntryJson(root / name);
        if (!entry && privateRoot && isEntryId(name) && isAbandonedEntry(root / name, now))
            removeAbandonedEntry(root / name);
        // A folder that was copied or renamed no longer matches the id in its description and is
        // left out.
        if (!entry || entry->id != name)
            continue;
        listed.push_back({std::move(*entry), birthTime(root / name)});
    }
    // Newest first. Dates are whole seconds, so two entries from one second tie; the later folder
    // creation time then comes first, and the id settles what is still equal.
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        return std::tie(a.entry.date, a.birth, a.entry.id) >
               std::tie(b.entry.date, b.birth, b.entry.id);
    });
    std::vector<FileHistoryEntry> result;
    result.reserve(listed.size());
    for (auto& l : listed)
        result.push_back(std::move(l.entry));
    return result;
}

fs::path FileHistory::beforeURL(const FileHistoryEntry& entry) const {
    return root / entry.id / "before";
}

fs::path FileHistory::writtenURL(const FileHistoryEntry& entry) const {
    return root / entry.id / "written";
}

// beforeURL joins the id unchecked, so it is tested here before any file is opened. An entry
// without this copy, as for a created file, gives nothing.
std::optional<Bytes> FileHistory::beforeCopy(const FileHistoryEntry& entry) const {
    if (!isEntryId(entry.id))
        throw UnsafeEntry(entry.id);
    return readIfPresent(beforeURL(entry));
}

// Entries that FileEdit makes for found content have no written copy, so they give nothing here.
std::optional<Bytes> FileHistory::writtenCopy(const FileHistoryEntry& entry) const {
    if (!isEntryId(entry.id))
        throw UnsafeEntry(entry.id);
    return readIfPresent(writtenURL(entry));
}

} // namespace orrindel
