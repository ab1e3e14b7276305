/*
 * Takes an exclusive flock in the constructor and drops it by closing the descriptor in the
 * destructor. Each failure sets error_ and leaves fd_ negative, so callers must look at error()
 * before relying on the lock.
 */
#include "core/platform/FileLock.h"

#include "core/platform/PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orrindel {

FileLock::FileLock(const std::filesystem::path& path) {
    if (auto problem = ensurePrivateFolder(path.parent_path())) {
        error_ = std::move(problem);
        return;
    }
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        error_ =
            "the lock file " + path.string() + " couldn't be opened (" + std::strerror(errno) + ")";
        return;
    }
    int result;
    // A signal handler that interrupts the wait is no failure; the wait starts again.
    do {
        result = ::flock(fd_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        error_ =
            "the lock file " + path.string() + " couldn't be locked (" + std::strerror(errno) + ")";
        ::close(fd_);
        fd_ = -1;
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace orrindel
