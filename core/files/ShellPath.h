#pragma once

#include "core/files/FileEditPlan.h"
#include "core/files/Shell.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orrindel::ShellPath {

// Runs the login shell: executable, arguments, the whole environment; its standard output,
// or nothing.
using Runner = std::function<std::optional<std::string>(
    const std::string& executable, const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& environment)>;

// The live runner, with its time limit of 5.0 seconds.
Runner processRunner();

// What the query sees besides the shell: the user's login name and temporary folder.
struct QueryContext {
    std::string userName;
    std::filesystem::path temporaryFolder;
    // This process's user and $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp.
    static QueryContext current();
};

std::string queryCommand(Shell shell);
std::map<std::string, std::string> queryEnvironment(const std::string& shellPath,
                                                    const std::filesystem::path& home,
                                                    const QueryContext& context);

// The PATH that a new login shell of the user ends up with, or nothing.
std::optional<std::string> loginShellPath(const std::string& shellPath,
                                          const std::filesystem::path& home, const Runner& runner,
                                          std::optional<Shell> shell = std::nullopt,
                                          const QueryContext& context = QueryContext::current());

bool contains(const std::filesystem::path& folder, const std::string& path);

std::filesystem::path setupFile(Shell shell, const std::filesystem::path& home);
std::string pathLine(Shell shell);
std::string block(Shell shell);
FileEditPlan plan(Shell shell, const std::filesystem::path& home);

inline constexpr const char* historyAction = "Added ~/.local/bin to your PATH";

} // namespace orrindel::ShellPath
