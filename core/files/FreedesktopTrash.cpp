#include "core/files/FreedesktopTrash.h"

#include "core/platform/UniqueFd.h"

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

    auto record = "[Trash Info]\nPath=" + encodePath(original.string()) +
                  "\nDeletionDate=" + localTimestamp(clock_()) + "\n";
    auto name = original.filename().string();
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt) {
        auto candidate = candidateName(name, attempt);
        auto infoFile = info / (candidate + ".trashinfo");
        auto target = files / candidate;
        // The info file is created exclusively first: it claims the name in the Trash.
        UniqueFd fd(
            ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd && errno == EEXIST)
            continue;
        if (!fd)
            fail(withErrno("The Trash can't be written", errno));
        if (!writeAll(fd.get(), record)) {
            int error = errno;
            ::unlink(infoFile.c_str());
            fail(withErrno("The Trash can't be written", error));
        }
        fd.reset();
        int moved =
            ::renameat2(AT_FDCWD, absolute.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the flag: the claimed info file stands in for it.
            struct stat taken {};
            if (::lstat(target.c_str(), &taken) == 0)
                errno = EEXIST;
            else
                moved = ::rename(absolute.c_str(), target.c_str());
        }
        if (moved == 0)
            return target;
        int error = errno;
        ::unlink(infoFile.c_str());
        if (error == EEXIST)
            continue;
        if (error == EXDEV)
            fail("The file is on another drive than the Trash.");
        fail(withErrno("The file can't be moved", error));
    }
    fail("The Trash holds too many files of that name.");
}

} // namespace orrindel
