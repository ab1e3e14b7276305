#include "core/platform/PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel {

namespace {

// A relative folder would follow the current folder around: secret files would land wherever the
// tool happens to start, and the command would get paths that break once it changes folder.
std::optional<std::filesystem::path>
absoluteFolder(const std::map<std::string, std::string>& environment, const char* name) {
    auto found = environment.find(name);
    if (found == environment.end() || !found->second.starts_with('/'))
        return std::nullopt;
    return std::filesystem::path(found->second);
}

} // namespace

std::filesystem::path runtimeFolder(const std::map<std::string, std::string>& environment) {
    if (auto runtime = absoluteFolder(environment, "XDG_RUNTIME_DIR"))
        return *runtime / "orrindel";
    auto base = absoluteFolder(environment, "TMPDIR").value_or("/tmp");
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
