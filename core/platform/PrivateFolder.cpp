#include "core/platform/PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

bool isFolder(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct Choice {
    std::filesystem::path folder;
    // "NAME (value)" of each variable passed over because it names no folder.
    std::vector<std::string> passedOver;
};

Choice choose(const std::map<std::string, std::string>& environment) {
    Choice choice;
    auto usable = [&](const char* name) -> std::optional<std::filesystem::path> {
        auto folder = absoluteFolder(environment, name);
        if (folder && !isFolder(*folder)) {
            choice.passedOver.push_back(std::string(name) + " (" + folder->string() + ")");
            return std::nullopt;
        }
        return folder;
    };
    if (auto runtime = usable("XDG_RUNTIME_DIR")) {
        choice.folder = *runtime / "orrindel";
        return choice;
    }
    auto base = usable("TMPDIR").value_or("/tmp");
    choice.folder = base / ("orrindel-" + std::to_string(::getuid()));
    return choice;
}

} // namespace

std::filesystem::path runtimeFolder(const std::map<std::string, std::string>& environment) {
    return choose(environment).folder;
}

std::optional<std::string>
runtimeFolderNotice(const std::map<std::string, std::string>& environment) {
    Choice choice = choose(environment);
    if (choice.passedOver.empty())
        return std::nullopt;
    std::string names = choice.passedOver.front();
    if (choice.passedOver.size() > 1)
        names += " and " + choice.passedOver.back();
    return names + (choice.passedOver.size() > 1 ? " aren't folders" : " isn't a folder") +
           "; using " + choice.folder.string() + " instead.";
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
