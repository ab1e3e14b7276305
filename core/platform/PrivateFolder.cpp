#include "core/platform/PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orrindel {

namespace {

// Why a variable's folder was passed over.
enum class Unusable { empty, relative, notFolder, notWritable };

struct PassedOver {
    std::string name;
    std::string value;
    Unusable reason;
};

// What is wrong with the folder a variable names, if anything. A relative folder would follow the
// current folder around: secret files would land wherever the tool happens to start, and the
// command would get paths that break once it changes folder. One that can't be written would stop
// every run and the application's start.
std::optional<Unusable> problemWith(const std::string& value) {
    if (value.empty())
        return Unusable::empty;
    if (!value.starts_with('/'))
        return Unusable::relative;
    struct stat info {};
    if (::stat(value.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return Unusable::notFolder;
    if (::faccessat(AT_FDCWD, value.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return Unusable::notWritable;
    return std::nullopt;
}

struct Choice {
    std::filesystem::path folder;
    std::vector<PassedOver> passedOver;
};

Choice choose(const std::map<std::string, std::string>& environment) {
    Choice choice;
    auto usable = [&](const char* name) -> std::optional<std::filesystem::path> {
        auto found = environment.find(name);
        if (found == environment.end())
            return std::nullopt;
        if (auto problem = problemWith(found->second)) {
            choice.passedOver.push_back({name, found->second, *problem});
            return std::nullopt;
        }
        return std::filesystem::path(found->second);
    };
    if (auto runtime = usable("XDG_RUNTIME_DIR")) {
        choice.folder = *runtime / "orrindel";
        return choice;
    }
    auto base = usable("TMPDIR").value_or("/tmp");
    choice.folder = base / ("orrindel-" + std::to_string(::getuid()));
    return choice;
}

// "is empty", "isn't a folder", …, or the plural for two variables passed over alike.
std::string verbPhrase(Unusable reason, bool plural) {
    switch (reason) {
    case Unusable::empty:
        return plural ? "are empty" : "is empty";
    case Unusable::relative:
        return plural ? "aren't absolute paths" : "isn't an absolute path";
    case Unusable::notFolder:
        return plural ? "aren't folders" : "isn't a folder";
    case Unusable::notWritable:
        return plural ? "aren't writable" : "isn't writable";
    }
    return {};
}

// "NAME (value)", or the name alone when there is no value to show.
std::string subject(const PassedOver& variable) {
    if (variable.reason == Unusable::empty)
        return variable.name;
    return variable.name + " (" + variable.value + ")";
}

} // namespace

std::filesystem::path runtimeFolder(const std::map<std::string, std::string>& environment) {
    return choose(environment).folder;
}

std::optional<std::string>
runtimeFolderNotice(const std::map<std::string, std::string>& environment) {
    Choice choice = choose(environment);
    const auto& passed = choice.passedOver;
    if (passed.empty())
        return std::nullopt;
    std::string what;
    if (passed.size() == 1)
        what = subject(passed[0]) + " " + verbPhrase(passed[0].reason, false);
    else if (passed[0].reason == passed[1].reason)
        what = subject(passed[0]) + " and " + subject(passed[1]) + " " +
               verbPhrase(passed[0].reason, true);
    else
        what = subject(passed[0]) + " " + verbPhrase(passed[0].reason, false) + " and " +
               subject(passed[1]) + " " + verbPhrase(passed[1].reason, false);
    return what + "; using " + choice.folder.string() + " instead.";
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
