#include "core/files/FreedesktopTrash.h"

#include "core/platform/HiddenTemporary.h"
#include "core/platform/UniqueFd.h"
#include "core/platform/Uuid.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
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

[[noreturn]] void fail(const std::string& why) {
    throw MoveToTrashError(why);
}

std::string withErrno(const std::string& sentence, int error) {
    return sentence + " (" + std::strerror(error) + ").";
}

void makePrivateFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        fail(withErrno("The Trash folder can't be made", errno));
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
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
void removeUnfinishedMoves(int infoFd, const fs::path& files) {
    hiddentemporary::forEachAbandoned(
        infoFd, hiddentemporary::Kind::partial, isInfoName, [&](const std::string& record) {
            const std::string infoName(*hiddentemporary::nameOf(record));
            const auto item = files / infoName.substr(0, infoName.size() - infoSuffix.size());
            struct stat recorded {
            }, named{}, arrived{};
            if (::fstatat(infoFd, record.c_str(), &recorded, AT_SYMLINK_NOFOLLOW) == 0 &&
                ::fstatat(infoFd, infoName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                hiddentemporary::sameFile(recorded, named) &&
                ::lstat(item.c_str(), &arrived) != 0 && errno == ENOENT)
                ::unlinkat(infoFd, infoName.c_str(), 0);
            ::unlinkat(infoFd, record.c_str(), 0);
        });
}

} // namespace

FreedesktopTrash::FreedesktopTrash(fs::path dataHome, Clock clock)
    : trash_(std::move(dataHome) / "Trash"), clock_(std::move(clock)) {}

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
        fail(withErrno("The file can't be found", errno));
    auto files = trash_ / "files";
    auto info = trash_ / "info";
    makePrivateFolder(trash_);
    makePrivateFolder(files);
    makePrivateFolder(info);

    UniqueFd infoFd(::open(info.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!infoFd)
        fail(withErrno("The Trash can't be written", errno));
    removeUnfinishedMoves(infoFd.get(), files);

    auto text = "[Trash Info]\nPath=" + encodePath(original.string()) +
                "\nDeletionDate=" + localTimestamp(clock_()) + "\n";
    auto name = original.filename().string();
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt) {
        auto candidate = candidateName(name, attempt);
        auto infoName = candidate + std::string(infoSuffix);
        auto target = files / candidate;
        struct stat taken {};
        if (::fstatat(infoFd.get(), infoName.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        MoveRecord record(infoFd.get(), infoName);
        if (record.fd() < 0)
            fail(withErrno("The Trash can't be written", errno));
        if (!writeAll(record.fd(), text))
            fail(withErrno("The Trash can't be written", errno));
        // The info file is linked exclusively first: it claims the name in the Trash.
        if (::linkat(infoFd.get(), record.name().c_str(), infoFd.get(), infoName.c_str(), 0) != 0) {
            if (errno == EEXIST)
                continue;
            fail(withErrno("The Trash can't be written", errno));
        }
        int moved =
            ::renameat2(AT_FDCWD, absolute.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the flag: the claimed info file stands in for it.
            struct stat there {};
            if (::lstat(target.c_str(), &there) == 0)
                errno = EEXIST;
            else
                moved = ::rename(absolute.c_str(), target.c_str());
        }
        if (moved == 0)
            return target;
        int error = errno;
        if (hiddentemporary::stillNamed(infoFd.get(), infoName, record.fd()))
            ::unlinkat(infoFd.get(), infoName.c_str(), 0);
        if (error == EEXIST)
            continue;
        if (error == EXDEV)
            fail("The file is on another drive than the Trash.");
        fail(withErrno("The file can't be moved", error));
    }
    fail("The Trash holds too many files of that name.");
}

} // namespace orrindel
