#pragma once

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orrindel::test {

// A private folder on /dev/shm, a file system of its own on these machines (no mount privileges
// needed), for files that go to another drive's Trash. It goes with everything in it, and so does
// whatever was moved from it into the drive's Trash. Tests that use the drive's Trash hold a shared
// lock on /dev/shm; the last one to finish removes the user's trash folders there when they are
// empty, so tests running side by side never lose a trash folder in the middle of a move.
class AnotherDriveFolder {
  public:
    static constexpr const char* drive = "/dev/shm";

    // `home` is a folder on the drive of the home Trash that the test uses.
    explicit AnotherDriveFolder(const std::filesystem::path& home) {
        struct stat there {
        }, here{};
        if (::stat(drive, &there) != 0 || !S_ISDIR(there.st_mode) ||
            ::access(drive, W_OK | X_OK) != 0) {
            missing_ = std::string(drive) + " can't be written here, so there is no other drive "
                                            "to test with";
            return;
        }
        if (::stat(home.c_str(), &here) != 0 || here.st_dev == there.st_dev) {
            missing_ = std::string(drive) + " is on the same drive as " + home.string() +
                       ", so there is no other drive to test with";
            return;
        }
        driveFd_ = ::open(drive, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (driveFd_ >= 0 && ::flock(driveFd_, LOCK_SH) != 0 && errno == EINTR) {
        }
        std::string pattern = std::string(drive) + "/orrindel-drive-test.XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            missing_ = std::string("no folder can be made in ") + drive;
            return;
        }
        path_ = pattern;
    }
    ~AnotherDriveFolder() {
        std::error_code ignored;
        if (!path_.empty()) {
            std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
            std::filesystem::remove_all(path_, ignored);
            removeTrashedFromHere();
        }
        if (driveFd_ < 0)
            return;
        if (::flock(driveFd_, LOCK_EX | LOCK_NB) == 0) {
            for (const auto& folder : {trash(), sharedTrash() / std::to_string(::geteuid())}) {
                for (const char* part : {"files", "info"})
                    ::rmdir((folder / part).c_str());
                ::rmdir(folder.c_str());
            }
        }
        ::close(driveFd_);
    }
    AnotherDriveFolder(const AnotherDriveFolder&) = delete;
    AnotherDriveFolder& operator=(const AnotherDriveFolder&) = delete;

    // Why there is no folder; empty when there is one.
    const std::string& missing() const { return missing_; }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // The user's trash folder on the drive: in the shared .Trash when it is a folder with the
    // sticky bit, else .Trash-$uid.
    static std::filesystem::path trash() {
        struct stat st {};
        const auto shared = sharedTrash();
        if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX))
            return shared / std::to_string(::geteuid());
        return std::filesystem::path(drive) / (".Trash-" + std::to_string(::geteuid()));
    }

    // The item in the drive's Trash whose info file records it as coming from `fromTop` (relative
    // to the drive's top directory, as written there), with its info file's text.
    struct Trashed {
        std::filesystem::path item;
        std::string info;
    };
    static std::optional<Trashed> trashedFrom(const std::string& fromTop) {
        for (const auto& [info, text] : infoFiles()) {
            if (text.find("\nPath=" + fromTop + "\n") != std::string::npos)
                return Trashed{trash() / "files" / info.stem(), text};
        }
        return std::nullopt;
    }

  private:
    static std::filesystem::path sharedTrash() { return std::filesystem::path(drive) / ".Trash"; }

    static std::vector<std::pair<std::filesystem::path, std::string>> infoFiles() {
        std::vector<std::pair<std::filesystem::path, std::string>> found;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(trash() / "info", ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->path().extension() != ".trashinfo")
                continue;
            std::ifstream in(it->path(), std::ios::binary);
            found.emplace_back(it->path(), std::string(std::istreambuf_iterator<char>(in), {}));
        }
        return found;
    }

    void removeTrashedFromHere() const {
        const std::string from = "\nPath=" + path_.filename().string() + "/";
        std::error_code ignored;
        for (const auto& [info, text] : infoFiles()) {
            if (text.find(from) == std::string::npos)
                continue;
            std::filesystem::remove_all(trash() / "files" / info.stem(), ignored);
            std::filesystem::remove(info, ignored);
        }
    }

    std::string missing_;
    std::filesystem::path path_;
    int driveFd_ = -1;
};

} // namespace orrindel::test
