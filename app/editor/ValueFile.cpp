/*
 * Reads a file into memory under a size limit and reports the result as an outcome instead of
 * throwing for a failed system call. The outcome starts as failed, so the error paths only fill in
 * the failure text, while a file that is too large leaves that text empty.
 */
#include "app/editor/ValueFile.h"

#include "core/platform/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel {
namespace {

// Makes a sentence of the system's message: "Permission denied" becomes "Permission denied."
std::string describe(int error) {
    std::string text = std::strerror(error);
    return text + ".";
}

} // namespace

ValueFile ValueFile::read(const std::filesystem::path& path) {
    ValueFile file;
    file.filename = path.filename().string();
    // Non-blocking, so a FIFO or a device opens at once instead of waiting for a writer.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        file.failure = describe(errno);
        return file;
    }
    struct stat status {};
    // Asks about the open descriptor, not the path, so the checks and the read concern the same
    // file even if the path is replaced meanwhile.
    if (::fstat(fd.get(), &status) != 0) {
        file.failure = describe(errno);
        return file;
    }
    // A directory can be opened for reading as well, so the type has to be checked after the open.
    if (!S_ISREG(status.st_mode)) {
        file.failure = "Only regular files can be stored.";
        return file;
    }
    if (status.st_size > maximumBytes) {
        file.outcome = Outcome::tooLarge;
        return file;
    }
    // One byte past the limit tells a file that grew since fstat.
    const std::size_t cap = static_cast<std::size_t>(maximumBytes) + 1;
    Bytes data(cap);
    std::size_t filled = 0;
    // One read may return less than asked, so it repeats until the end of the file or the cap. A
    // file of 512,000 bytes ends with a read of 0 and loads; one more byte fills the cap of
    // 512,001 and is too large.
    while (filled < cap) {
        const ssize_t got = ::read(fd.get(), data.data() + filled, cap - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            file.failure = describe(errno);
            return file;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > static_cast<std::size_t>(maximumBytes)) {
        file.outcome = Outcome::tooLarge;
        return file;
    }
    data.resize(filled);
    file.data = std::move(data);
    file.outcome = Outcome::loaded;
    return file;
}

} // namespace orrindel
