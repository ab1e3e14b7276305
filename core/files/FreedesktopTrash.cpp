#include "core/files/FreedesktopTrash.h"

#include "core/files/MountTop.h"
#include "core/files/TrashFolder.h"
#include "core/platform/HiddenTemporary.h"
#include "core/platform/UniqueFd.h"
#include "core/platform/Uuid.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel {
namespace {

namespace fs = std::filesystem;

constexpr int maxNameAttempts = 1000;
constexpr std::string_view infoSuffix = ".trashinfo";

// Percent-encodes everything but unreserved characters and "/", as trash info paths are written.
std::string encodePath(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string localTimestamp(Date date) {
    auto seconds = static_cast<std::time_t>(date.unixSeconds());
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
    return buf;
}

std::string candidateName(const std::string& name, int attempt) {
    return attempt == 0 ? name : name + "." + std::to_string(attempt + 1);
}

bool isInfoName(std::string_view name) {
    return name.size() > infoSuffix.size() && name.ends_with(infoSuffix);
}

// The record of a move while it runs: the info text, written in full under a hidden name of its
// own in the info folder and locked until the move has ended. The info file is a second link to
// it, so it never shows half-written, and a record left by a move that was cut short tells which
// info file is ours.
class MoveRecord {
  public:
    MoveRecord(int infoFd, const std::string& infoName) : infoFd_(infoFd) {
        fd_ = hiddentemporary::createLocked(infoFd, infoName, name_, randomUuid);
    }
    ~MoveRecord() {
        if (fd_)
            ::unlinkat(infoFd_, name_.c_str(), 0);
    }
    MoveRecord(const MoveRecord&) = delete;
    MoveRecord& operator=(const MoveRecord&) = delete;

    int fd() const { return fd_.get(); }
    const std::string& name() const { return name_; }

  private:
    int infoFd_;
    std::string name_;
    UniqueFd fd_;
};

// Moves that were cut short: an info file linked to an abandoned record is ours, and goes when
// its item never arrived. Info files of other programs have no record of ours and stay.
void removeUnfinishedMoves(int infoFd, int filesFd) {
    hiddentemporary::forEachAbandoned(
        infoFd, hiddentemporary::Kind::partial, isInfoName, [&](const std::string& record) {
            const std::string infoName(*hiddentemporary::nameOf(record));
            const auto item = infoName.substr(0, infoName.size() - infoSuffix.size());
            struct stat recorded {
            }, named{}, arrived{};
            if (::fstatat(infoFd, record.c_str(), &recorded, AT_SYMLINK_NOFOLLOW) == 0 &&
                ::fstatat(infoFd, infoName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                hiddentemporary::sameFile(recorded, named) &&
                ::fstatat(filesFd, item.c_str(), &arrived, AT_SYMLINK_NOFOLLOW) != 0 &&
                errno == ENOENT)
                ::unlinkat(infoFd, infoName.c_str(), 0);
            ::unlinkat(infoFd, record.c_str(), 0);
        });
}

// The device of the folder, or of the nearest folder above it that exists.
std::optional<dev_t> deviceOf(fs::path folder) {
    for (;;) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0)
            return st.st_dev;
        if (folder.empty() || folder == folder.parent_path())
            return std::nullopt;
        folder = folder.parent_path();
    }
}

// The path with its folder's links resolved, as a drive's Trash records it relative to the drive.
fs::path resolvedFolder(const fs::path& path) {
    std::error_code ec;
    auto folder = fs::weakly_canonical(path.parent_path(), ec);
    return ec ? path : folder / path.filename();
}

} // namespace

FreedesktopTrash::FreedesktopTrash(fs::path dataHome, Clock clock, MountTop mountTop)
    : trash_(std::move(dataHome) / "Trash"), clock_(std::move(clock)),
      mountTop_(mountTop ? std::move(mountTop) : MountTop(mountTopOf)) {}

fs::path FreedesktopTrash::dataHome(const char* xdgDataHome, const char* home) {
    if (xdgDataHome && xdgDataHome[0] == '/')
        return xdgDataHome;
    return fs::path(home ? home : "") / ".local" / "share";
}

fs::path FreedesktopTrash::moveToTrash(const fs::path& file, const fs::path& cameFrom) const {
    std::error_code ec;
    auto absolute = fs::absolute(file, ec);
    auto original = cameFrom.empty() ? absolute : fs::absolute(cameFrom, ec);
    struct stat st {};
    if (::lstat(absolute.c_str(), &st) != 0)
        throw MoveToTrashError::withErrno("The file can't be found", errno);
    TrashFolder trash = [&] {
        auto home = deviceOf(fs::absolute(trash_, ec));
        if (!home || *home == st.st_dev)
            return TrashFolder::home(trash_);
        // A rename can't leave the drive, so a file elsewhere goes to that drive's own trash.
        auto top = mountTop_(absolute.parent_path());
        if (top.empty())
            throw MoveToTrashError("The Trash on the file's drive can't be found.");
        return TrashFolder::inTopDirectory(top, ::geteuid());
    }();
    if (!trash.topDirectory.empty())
        original = resolvedFolder(original);
    removeUnfinishedMoves(trash.info.get(), trash.files.get());

    auto text = "[Trash Info]\nPath=" + encodePath(trash.infoPath(original).string()) +
                "\nDeletionDate=" + localTimestamp(clock_()) + "\n";
    const int infoFd = trash.info.get();
    const int filesFd = trash.files.get();
    auto name = original.filename().string();
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt) {
        auto candidate = candidateName(name, attempt);
        auto infoName = candidate + std::string(infoSuffix);
        struct stat taken {};
        if (::fstatat(infoFd, infoName.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        MoveRecord record(infoFd, infoName);
        if (record.fd() < 0)
            throw MoveToTrashError::withErrno("The Trash can't be written", errno);
        if (!hiddentemporary::writeAndFlush(record.fd(), text))
            throw MoveToTrashError::withErrno("The Trash can't be written", errno);
        // The info file is linked exclusively first: it claims the name in the Trash.
        if (::linkat(infoFd, record.name().c_str(), infoFd, infoName.c_str(), 0) != 0) {
            if (errno == EEXIST)
                continue;
            throw MoveToTrashError::withErrno("The Trash can't be written", errno);
        }
        int moved =
            ::renameat2(AT_FDCWD, absolute.c_str(), filesFd, candidate.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the flag: the claimed info file stands in for it.
            struct stat there {};
            if (::fstatat(filesFd, candidate.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0)
                errno = EEXIST;
            else
                moved = ::renameat(AT_FDCWD, absolute.c_str(), filesFd, candidate.c_str());
        }
        if (moved == 0)
            return trash.path / "files" / candidate;
        int error = errno;
        if (hiddentemporary::stillNamed(infoFd, infoName, record.fd()))
            ::unlinkat(infoFd, infoName.c_str(), 0);
        if (error == EEXIST)
            continue;
        if (error == EXDEV)
            throw MoveToTrashError("The file is on another drive than the Trash.");
        throw MoveToTrashError::withErrno("The file can't be moved", error);
    }
    throw MoveToTrashError("The Trash holds too many files of that name.");
}

} // namespace orrindel
