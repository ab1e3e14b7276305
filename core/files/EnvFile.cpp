/*
 * Decides which names count as .env files and loads such a file as checked text. Links are
 * resolved first, so the name rule applies to the file finally reached; type and size are then
 * checked on the open descriptor, and read adds a second size limit and the UTF-8 check. Refusals
 * are thrown as Problem.
 */
#include "core/files/EnvFile.h"

#include "core/store/Unicode.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel::EnvFile {
namespace {

std::filesystem::path resolveLinks(const std::filesystem::path& file) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(file, ec);
    if (ec)
        return file;
    // The weak form accepts a path whose last parts don't exist, so a missing file gets as far as
    // open and is reported as missing.
    auto resolved = std::filesystem::weakly_canonical(absolute, ec);
    return ec ? absolute : resolved;
}

} // namespace

bool isEnvName(std::string_view name) {
    if (name == ".env")
        return true;
    // ".env.local" passes, while ".env." with nothing after the dot is refused.
    if (name.starts_with(".env.") && name.size() > 5)
        return true;
    // "prod.env" passes; ".prod.env" is refused as hidden.
    return name.size() > 4 && name.ends_with(".env") && !name.starts_with(".");
}

std::string Problem::message(std::string_view path) const {
    std::string p(path);
    switch (case_) {
    case Case::missing:
        return "no file at " + p;
    case Case::notAFile:
        return p + " isn't a file";
    case Case::tooLarge:
        return p + " is larger than 1 MB";
    case Case::unreadable:
        return p + " can't be read (check its permissions)";
    case Case::notText:
        return p + " isn't UTF-8 text";
    case Case::notAnEnvFile:
        return (link_.empty() ? subject_ : link_ + " links to " + subject_ + ", which") +
               " isn't a .env file (.env, .env.<name> or <name>.env)";
    }
    return p;
}

UniqueFd open(const std::filesystem::path& file) {
    auto resolved = resolveLinks(file);
    auto name = resolved.filename().string();
    if (!isEnvName(name)) {
        struct stat given {};
        const auto givenName = file.filename().string();
        // Set only when the last component is itself a link with another name; a link higher up in
        // the path leaves the link name out of the message.
        const bool link =
            ::lstat(file.c_str(), &given) == 0 && S_ISLNK(given.st_mode) && givenName != name;
        throw Problem::notAnEnvFile(name, link ? givenName : std::string());
    }
    auto path = resolved.string();
    UniqueFd fd;
    do
        fd.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    while (!fd && errno == EINTR);
    if (!fd) {
        if (errno == EPERM || errno == EACCES)
            throw Problem::unreadable(path);
        if (errno == ENOENT)
            throw Problem::missing(path);
        // A link put at the resolved path after resolution also ends here, since O_NOFOLLOW makes
        // the open fail.
        throw Problem::notAFile(path);
    }
    struct stat st {};
    // Asking the descriptor rather than the path ties the answer to the very file that will be
    // read.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw Problem::notAFile(path);
    if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        throw Problem::tooLarge(path);
    return fd;
}

std::string read(const std::filesystem::path& file) {
    UniqueFd fd = open(file);
    // Ask for one byte more than allowed, so a file that grew after the size check is refused
    // without reading the rest of it.
    std::string text(maxBytes + 1, '\0');
    // One read may return less than asked, so the loop goes on until end of file or a full buffer.
    std::size_t filled = 0;
    while (filled < text.size()) {
        ssize_t n = ::read(fd.get(), text.data() + filled, text.size() - filled);
        if (n > 0) {
            filled += static_cast<std::size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            // Drops what was already read, so a partial text is never returned.
            return {};
        }
    }
    if (filled > maxBytes)
        throw Problem::tooLarge(resolveLinks(file).string());
    // Cuts off the unused zero bytes, which would otherwise count as part of the text.
    text.resize(filled);
    if (!unicode::isValidUtf8(text))
        throw Problem::notText(resolveLinks(file).string());
    return text;
}

} // namespace orrindel::EnvFile
