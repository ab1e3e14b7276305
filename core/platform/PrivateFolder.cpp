#include "core/platform/PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel {

std::filesystem::path runtimeFolder(const std::map<std::string, std::string>& environment) {
    auto runtime = environment.find("XDG_RUNTIME_DIR");
    if (runtime != environment.end() && !runtime->second.empty())
        return std::filesystem::path(runtime->second) / "orrindel";
    auto tmp = environment.find("TMPDIR");
    std::filesystem::path base = tmp != environment.end() && !tmp->second.empty()
                                     ? std::filesystem::path(tmp->second)
                                     : std::filesystem::path("/tmp");
    return base / ("orrindel-" + std::to_string(::getuid()));
}

std::optional<std::string> ensurePrivateFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "the folder " + folder.string() + " couldn't be created (" + std::strerror(errno) +
               ")";
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return "the folder " + folder.string() + " couldn't be read (" + std::strerror(errno) + ")";
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return "the folder " + folder.string() +
               " isn't a private folder of this user; remove it and try again";
    return std::nullopt;
}

} // namespace orrindel
