/*
 * Writes the file secrets of one run into a folder of its own and clears away the folders of runs
 * that have ended. materialize has ensureRoot check or make the root, then makes a folder named
 * after the pid and a random number, locks it and writes a subfolder and file per file secret.
 * sweepStaleRuns reads the pid back from that name and removes a folder only when the pid is dead
 * and the lock can be taken. The name format and the locking must therefore stay in step on both
 * sides.
 */
#include "core/tool/FileMaterializer.h"

#include "core/platform/FileError.h"
#include "core/platform/RemoveTree.h"
#include "core/tool/KeltoError.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel {
namespace {

std::uint32_t systemRandom() {
    std::uint32_t value = 0;
    // A call that a signal interrupts or that fills fewer than four bytes is made again, so a
    // partly filled value is never returned.
    while (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
    }
    return value;
}

// Must match the name materialize builds: digits, a dash and eight upper-case hexadecimal digits.
// "4242-00001A2B" has its dash at 4 and 13 characters, 4 + 9. The sweep leaves everything else in
// the root alone, "." and ".." included.
bool isRunFolderName(const std::string& name) {
    auto dash = name.find('-');
    if (dash == std::string::npos || dash == 0 || name.size() != dash + 9)
        return false;
    for (std::size_t i = 0; i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
    }
    for (std::size_t i = dash + 1; i < name.size(); ++i) {
        char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

std::optional<pid_t> runFolderPid(const std::string& name) {
    std::int64_t value = 0;
    for (char c : name.substr(0, name.find('-'))) {
        value = value * 10 + (c - '0');
        // Checked after each digit, so the 64-bit value can't overflow however long the name is;
        // 2147483648 already gives nothing, and the sweep then keeps the folder.
        if (value > INT32_MAX)
            return std::nullopt;
    }
    return static_cast<pid_t>(value);
}

void writeSecretFile(const std::string& path, const Bytes& bytes) {
    // O_EXCL makes an existing file or link of that name an error instead of writing into it.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw FileError("write", path, errno);
    std::size_t written = 0;
    int error = 0;
    // The umask can take bits away from the mode given to open; this sets exactly 0600.
    if (fchmod(fd, 0600) != 0)
        error = errno;
    while (error == 0 && written < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        else
            written += static_cast<std::size_t>(n);
    }
    // A write error may show up only at close, so it counts as a failure too, but it doesn't hide
    // an earlier one.
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw FileError("write", path, error);
}

void makeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0)
        throw FileError("create the folder", path, errno);
}

UniqueFd openFolder(const std::string& path, int flags) {
    return UniqueFd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | flags));
}

// The run folder locked for as long as its run lives. Without O_CLOEXEC: the command inherits it.
std::shared_ptr<UniqueFd> holdFolder(const std::string& path) {
    auto held = std::make_shared<UniqueFd>(openFolder(path, 0));
    // An flock lock belongs to the open file, which inherited descriptors share, so it lasts until
    // the last process holding a copy closes it or ends.
    if (!*held || flock(held->get(), LOCK_SH) != 0)
        throw FileError("lock the folder", path, errno);
    return held;
}

// A run that left its folder behind, as no process holds its lock any more. A folder the command
// made unreadable gets its owner's permissions back first, or its lock could not be tried.
bool nobodyHolds(const std::string& path, UniqueFd& locked) {
    locked = openFolder(path, O_CLOEXEC);
    if (!locked && errno == EACCES && chmod(path.c_str(), 0700) == 0)
        locked = openFolder(path, O_CLOEXEC);
    // LOCK_NB makes this fail at once while any shared lock remains. On success the caller's
    // descriptor keeps the exclusive lock.
    return locked && flock(locked.get(), LOCK_EX | LOCK_NB) == 0;
}

} // namespace

FolderState folderState(const std::string& path, bool requirePrivate) {
    struct stat status {};
    // lstat doesn't follow a link, so a link to a folder fails the S_ISDIR test below. Any error
    // but ENOENT counts as unsafe, as nothing is known about the path then.
    if (lstat(path.c_str(), &status) != 0)
        return errno == ENOENT ? FolderState::missing : FolderState::unsafe;
    if (!S_ISDIR(status.st_mode) || status.st_uid != getuid())
        return FolderState::unsafe;
    if (requirePrivate && (status.st_mode & 077) != 0)
        return FolderState::unsafe;
    return FolderState::safe;
}

// "a/b/" gives "b", as empty pieces never replace the last one found; "a/.." gives "file", not
// "a".
std::string safeFileName(const std::optional<std::string>& storedName) {
    std::string last;
    const std::string name = storedName.value_or("");
    std::size_t start = 0;
    while (start <= name.size()) {
        auto slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        if (slash > start)
            last = name.substr(start, slash - start);
        start = slash + 1;
    }
    if (last.empty() || last == "." || last == "..")
        return "file";
    return last;
}

// A pid that an unrelated process has taken over counts as alive too; a sweep using this keeps the
// folder until that process ends.
bool processIsAlive(pid_t pid) {
    return kill(pid, 0) == 0 || errno == EPERM;
}

void MaterializedRun::remove() const {
    removeTree(directory);
}

FileMaterializer::UnsafeRoot::UnsafeRoot(std::string path)
    : std::runtime_error(path + " isn't a private folder owned by you, so kelto won't put file "
                                "secrets there. Remove it and try again."),
      path_(std::move(path)) {}

FileMaterializer::FileMaterializer(std::string root, RandomSource random)
    : root_(std::move(root)), random_(random ? std::move(random) : RandomSource(systemRandom)) {}

void FileMaterializer::sweepStaleRuns(const std::function<bool(pid_t)>& isAlive) const {
    if (folderState(root_, true) != FolderState::safe)
        return;
    DIR* dir = opendir(root_.c_str());
    if (!dir)
        return;
    // The names are gathered first, so that no folder is removed while the listing is still being
    // read.
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
        names.emplace_back(entry->d_name);
    closedir(dir);
    for (const auto& name : names) {
        if (!isRunFolderName(name))
            continue;
        auto pid = runFolderPid(name);
        if (!pid || isAlive(*pid))
            continue;
        std::string path = root_ + "/" + name;
        // Privacy isn't asked for here, so a run folder whose permissions were widened is still
        // swept.
        if (folderState(path, false) != FolderState::safe)
            continue;
        // Lives to the end of the pass, so the lock is held while the tree is removed.
        UniqueFd locked;
        if (nobodyHolds(path, locked))
            removeTree(path);
    }
}

void FileMaterializer::ensureRoot() const {
    switch (folderState(root_, true)) {
    case FolderState::safe:
        return;
    case FolderState::unsafe:
        throw UnsafeRoot(root_);
    case FolderState::missing:
        break;
    }
    // Only the root itself is made: its parent is the user's runtime or temporary folder, and a
    // missing one is no place for secrets to go.
    if (mkdir(root_.c_str(), 0700) == 0) {
        // A umask could have cut the mode given to mkdir.
        if (chmod(root_.c_str(), 0700) != 0)
            throw FileError("set the permissions of", root_, errno);
    } else if (errno != EEXIST) {
        // EEXIST means something else made the root since the check above; the check below decides
        // whether it will do.
        throw FileError("create the folder", root_, errno);
    }
    if (folderState(root_, true) != FolderState::safe)
        throw UnsafeRoot(root_);
}

MaterializedRun FileMaterializer::materialize(const std::vector<ResolvedVariable>& variables,
                                              pid_t pid) const {
    ensureRoot();
    char suffix[9];
    // Eight digits and the NUL fill the nine bytes; leading zeros keep the length that
    // isRunFolderName expects.
    std::snprintf(suffix, sizeof suffix, "%08X", random_());
    MaterializedRun run{.directory = root_ + "/" + std::to_string(pid) + "-" + suffix};
    // Stands outside the try: if the folder already exists, it belongs to another run and must not
    // be removed by the handler below.
    makeFolder(run.directory);
    try {
        // Until the lock is held, only the pid in the folder's name keeps a sweep away, so `pid`
        // has to be that of a process that is alive during this call.
        run.hold = holdFolder(run.directory);
        for (const auto& variable : variables) {
            if (variable.metadata.kind != SecretKind::file)
                continue;
            std::string folder = run.directory + "/" + variable.name;
            // Names come from the keyring; one that could leave the run folder is never used.
            if (variable.name.find('/') != std::string::npos || variable.name == "." ||
                variable.name == ".." || variable.name.empty())
                throw KeltoError("the file secret \"" + variable.name +
                                     "\" can't be written: its name can't be a file name",
                                 1);
            std::string fileName = safeFileName(variable.metadata.filename);
            // The path would end at the NUL: the file would get another name than the one the
            // command is told.
            if (fileName.find('\0') != std::string::npos)
                throw KeltoError("the file secret \"" + variable.name +
                                     "\" can't be written: its file name holds a NUL byte "
                                     "(rename the file in Orrindel)",
                                 1);
            // Each secret gets its own folder, so two secrets may share a file name. Two with the
            // same variable name make this throw, and the whole run is undone.
            makeFolder(folder);
            std::string path = folder + "/" + fileName;
            writeSecretFile(path, variable.value);
            run.paths[variable.name] = path;
        }
    } catch (...) {
        // Takes away the files already written, so a failed run leaves no half-filled folder for
        // the caller to know about.
        run.remove();
        throw;
    }
    return run;
}

} // namespace orrindel
