/*
 * Turns the words after `kelto import` or `kelto export` into a project and a file path resolved
 * against the current directory. Both resolve functions share splitArguments and differ in how a
 * lone word is recognised as a file: import looks for a regular file on disk, export looks only at
 * the name. Each then checks the project, import by the naming rule and export by the given list,
 * and falls back to .env when no file was named. Bad input leaves as a KeltoError with status 2.
 */
#include "core/tool/HandOffTarget.h"

#include "core/files/EnvFile.h"
#include "core/store/NameRule.h"
#include "core/tool/KeltoError.h"

#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace orrindel {
namespace {

std::string folderName(const std::filesystem::path& folder) {
    auto normal = folder.lexically_normal();
    std::string name = normal.filename().string();
    // A path that ends in a slash has an empty filename, so "/home/me/app/" takes its name from
    // the parent path "/home/me/app" and gives "app". For "/" the name stays empty.
    if (name.empty())
        name = normal.parent_path().filename().string();
    return name;
}

// stat follows symbolic links, so a link to a regular file counts. A missing path, a folder or a
// failed stat gives false.
bool isRegularFile(const std::filesystem::path& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string lastComponent(const std::string& text) {
    auto slash = text.find_last_of('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// What `kelto import` and `kelto export` are given: nothing (the project is the folder's
// name), a file or a project (told apart by `isFile`), or a project and a file.
struct Arguments {
    std::string project;
    std::optional<std::string> fileText;
    // Only changes the wording of errors: the user didn't type this name, so the message says
    // where it came from.
    bool projectFromFolder = false;
};

// Only a lone word is ambiguous, so `isFile` is asked only then; of two words the first is the
// project. Words past the second would be ignored here, but KeltoParser refuses them earlier.
template <typename IsFile>
Arguments splitArguments(const std::vector<std::string>& arguments,
                         const std::filesystem::path& currentDirectory, IsFile isFile) {
    if (arguments.empty())
        return {folderName(currentDirectory), std::nullopt, true};
    if (arguments.size() == 1) {
        if (isFile(arguments[0]))
            return {folderName(currentDirectory), arguments[0], true};
        return {arguments[0], std::nullopt, false};
    }
    return {arguments[0], arguments[1], false};
}

std::string joined(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& name : names)
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

} // namespace

std::filesystem::path resolvePath(const std::string& text, const std::filesystem::path& folder) {
    std::filesystem::path path =
        text.starts_with('/') ? std::filesystem::path(text) : folder / text;
    // Works on the text alone: "/a/link/../.env" becomes "/a/.env" even when link is a symbolic
    // link to another place.
    auto normal = path.lexically_normal();
    std::string s = normal.string();
    // Normalising keeps a trailing slash ("/work/conf/.." becomes "/work/"), and filename() would
    // then be empty. The size check keeps "/" itself whole.
    if (s.size() > 1 && s.ends_with('/'))
        s.pop_back();
    return s;
}

ImportTarget ImportTarget::resolve(const std::vector<std::string>& arguments,
                                   const std::filesystem::path& currentDirectory) {
    const auto [project, fileText, fromFolder] =
        splitArguments(arguments, currentDirectory, [&](const std::string& argument) {
            // Tested against `currentDirectory`, as in the return below, so that the file found
            // here is the file returned.
            return isRegularFile(resolvePath(argument, currentDirectory));
        });
    if (!NameRule::isValidNewProjectName(project)) {
        std::string hint(NameRule::projectNameHint);
        throw KeltoError(fromFolder ? "this folder's name, \"" + project +
                                          "\", isn't a project name. Pass one: kelto import "
                                          "<project>. " +
                                          hint
                                    : "\"" + project + "\" isn't a project name. " + hint,
                         2);
    }
    return {project, resolvePath(fileText.value_or(".env"), currentDirectory)};
}

ExportTarget ExportTarget::resolve(const std::vector<std::string>& arguments,
                                   const std::filesystem::path& currentDirectory,
                                   const std::vector<std::string>& projects) {
    const auto [project, fileText, fromFolder] =
        splitArguments(arguments, currentDirectory, [](const std::string& argument) {
            // The name alone decides, because the file to export to may not exist yet.
            return EnvFile::isEnvName(lastComponent(argument));
        });
    if (std::find(projects.begin(), projects.end(), project) == projects.end()) {
        throw KeltoError(fromFolder ? "no project named \"" + project +
                                          "\" (this folder's name). Pass one: kelto export "
                                          "<project>. Projects: " +
                                          joined(projects)
                                    : "no project named \"" + project +
                                          "\". Projects: " + joined(projects),
                         2);
    }
    auto file = resolvePath(fileText.value_or(".env"), currentDirectory);
    std::string name = file.filename().string();
    // splitArguments doesn't test the second of two words, so the resolved name is checked here in
    // every case.
    if (!EnvFile::isEnvName(name))
        throw KeltoError(name + " isn't a .env name. Use .env, .env.something or something.env.",
                         2);
    // The last field lets Kelto::writeExample tell a typed .env from the default one.
    return {project, file, fileText.has_value()};
}

} // namespace orrindel
