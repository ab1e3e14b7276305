#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// What a git run that completed gave back.
struct GitOutput {
    std::int32_t status = 0; // the exit status, or the signal number that ended it
    std::string output;      // standard output, invalid UTF-8 replaced by U+FFFD

    friend bool operator==(const GitOutput&, const GitOutput&) = default;
};

// Runs git with arguments in a folder; nothing when git did not run to completion.
using GitRunner = std::function<std::optional<GitOutput>(const std::vector<std::string>& arguments,
                                                         const std::filesystem::path& folder)>;

namespace GitProcess {

// Where git is looked for, in order; never along PATH.
inline const std::vector<std::filesystem::path> fixedLocations = {"/usr/bin/git",
                                                                  "/usr/local/bin/git", "/bin/git"};
inline constexpr double defaultTimeout = 5.0;

// Runs `git -C <folder> -c core.fsmonitor=false <arguments>` from an argument vector, with a
// minimal environment plus the extra one, standard input and error on /dev/null, in a process
// group of its own. Past the time limit the group is sent SIGTERM, a second later SIGKILL, and
// the answer is nothing. Without a git path, the first fixed location that is executable.
std::optional<GitOutput> run(const std::vector<std::string>& arguments,
                             const std::filesystem::path& folder,
                             const std::optional<std::filesystem::path>& git,
                             const std::map<std::string, std::string>& environment, double timeout);

// A runner with an extra environment, another time limit and, for tests, another git.
GitRunner makeRunner(std::map<std::string, std::string> environment = {},
                     double timeout = defaultTimeout,
                     std::optional<std::filesystem::path> git = std::nullopt);

} // namespace GitProcess
} // namespace orrindel
