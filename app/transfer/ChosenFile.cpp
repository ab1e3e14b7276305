/*
 * Reads a picked file whole into a string. The checks run from cheap to costly: type by path,
 * open, type and size on the descriptor, a bounded read, then UTF-8.
 */
#include "app/transfer/ChosenFile.h"

#include "core/files/EnvFile.h"
#include "core/platform/UniqueFd.h"
#include "core/store/Unicode.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel::ChosenFile {

namespace {

// Errors about neither permission nor a missing path, such as ELOOP, count as not a file.
[[noreturn]] void throwOpenProblem(int error, const std::string& path) {
    if (error == EACCES || error == EPERM)
        throw EnvFile::Problem::unreadable(path);
    if (error == ENOENT || error == ENOTDIR)
        throw EnvFile::Problem::missing(path);
    throw EnvFile::Problem::notAFile(path);
}

} // namespace

std::string read(const std::filesystem::path& file) {
    const std::string path = file.string();
    // Looked at before opening: opening a device or a pipe can block or have effects of its own.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0)
        throwOpenProblem(errno, path);
    if (!S_ISREG(before.st_mode))
        throw EnvFile::Problem::notAFile(path);
    UniqueFd fd;
    do
        fd.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    while (!fd && errno == EINTR);
    if (!fd)
        throwOpenProblem(errno, path);
    struct stat opened {};
    // The path may have come to name something else since stat, so the type is checked again on
    // the descriptor that is read.
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        throw EnvFile::Problem::notAFile(path);
    if (static_cast<unsigned long long>(opened.st_size) > EnvFile::maxBytes)
        throw EnvFile::Problem::tooLarge(path);
    // One byte more than the limit, to notice a file that grew after fstat: exactly maxBytes
    // passes, maxBytes + 1 is too large.
    std::string text(EnvFile::maxBytes + 1, '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t n = ::read(fd.get(), text.data() + filled, text.size() - filled);
        if (n > 0)
            filled += static_cast<std::size_t>(n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
            throw EnvFile::Problem::unreadable(path);
    }
    if (filled > EnvFile::maxBytes)
        throw EnvFile::Problem::tooLarge(path);
    text.resize(filled);
    if (!unicode::isValidUtf8(text))
        throw EnvFile::Problem::notText(path);
    return text;
}

} // namespace orrindel::ChosenFile
