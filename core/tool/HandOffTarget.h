#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orrindel {

// An absolute path is kept, anything else is appended to `folder`; "." and ".." are resolved
// away. A leading "~" is not expanded.
std::filesystem::path resolvePath(const std::string& text, const std::filesystem::path& folder);

struct ImportTarget {
    std::string project;
    std::filesystem::path file;

    // Throws KeltoError (2) when the project fails the new-project name rule.
    static ImportTarget resolve(const std::vector<std::string>& arguments,
                                const std::filesystem::path& currentDirectory);
};

struct ExportTarget {
    std::string project;
    std::filesystem::path file;
    bool explicitFile = false;

    // Throws KeltoError (2) for a project not in `projects` or a file that isn't a .env name.
    static ExportTarget resolve(const std::vector<std::string>& arguments,
                                const std::filesystem::path& currentDirectory,
                                const std::vector<std::string>& projects);
};

} // namespace orrindel
