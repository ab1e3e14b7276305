/*
 * Claims a lock file with a non-blocking flock, and hands back the descriptor only when the lock
 * was obtained.
 */
#include "app/shell/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

namespace orrindel {

InstanceLock InstanceLock::tryClaim(const std::filesystem::path& file) {
    InstanceLock lock;
    // O_NOFOLLOW makes a symbolic link at this path fail to open; O_CLOEXEC keeps programs started
    // later from inheriting the descriptor and with it the lock.
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
        lock.error_ = "couldn't open " + file.string() + ": " + std::strerror(errno);
        return lock;
    }
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            lock.error_ = "couldn't lock " + file.string() + ": " + std::strerror(errno);
        return lock;
    }
    lock.fd_ = std::move(fd);
    return lock;
}

} // namespace orrindel
