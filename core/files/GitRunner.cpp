/*
 * Runs git as a child process under a time limit and hands back its exit status and decoded
 * output. A runner made here binds the environment, limit and git path, and each call goes through
 * run, which picks the executable, builds the arguments and waits. Output counts only if the child
 * exited and its pipe reached the end before one shared deadline; otherwise the group is killed
 * and the result is nothing.
 */
#include "core/files/GitRunner.h"

#include "core/files/ChildProcess.h"
#include "core/files/Utf8Text.h"

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel::GitProcess {
namespace {

namespace fs = std::filesystem;

bool isExecutableFile(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::optional<fs::path> findGit() {
    for (const auto& location : fixedLocations)
        if (isExecutableFile(location))
            return location;
    return std::nullopt;
}

std::map<std::string, std::string>
childEnvironment(const std::map<std::string, std::string>& extra) {
    // Built from scratch: of the caller's own variables only HOME and XDG_CONFIG_HOME pass, where
    // git finds the user's settings and ignore rules. The extra entries come last, so they can
    // replace any of these.
    std::map<std::string, std::string> env = {{"PATH", "/usr/bin:/bin"},
                                              {"GIT_TERMINAL_PROMPT", "0"}};
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
        if (const char* value = std::getenv(name))
            env[name] = value;
    for (const auto& [name, value] : extra)
        env[name] = value;
    return env;
}

} // namespace

std::optional<GitOutput> run(const std::vector<std::string>& arguments, const fs::path& folder,
                             const std::optional<fs::path>& git,
                             const std::map<std::string, std::string>& environment,
                             double timeout) {
    auto executable = git ? git : findGit();
    if (!executable)
        return std::nullopt;

    // These options must precede the subcommand, where git reads its global options. The -c value
    // overrides a repository's own core.fsmonitor, which can name a program for git to start.
    std::vector<std::string> argv = {"-C", folder.string(), "-c", "core.fsmonitor=false"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // One deadline covers both waiting for the exit and reading the output, so the two together
    // can't take twice the limit.
    auto deadline =
        ChildProcess::Clock::now() + std::chrono::duration_cast<ChildProcess::Clock::duration>(
                                         std::chrono::duration<double>(timeout));
    ChildProcess child(executable->string(), argv, childEnvironment(environment));
    if (!child.started())
        return std::nullopt;

    const bool ended = child.waitForExit(deadline);
    if (ended && child.readToEnd(deadline)) {
        if (auto status = child.status())
            return GitOutput{*status, decodeUtf8Replacing(child.output())};
        return std::nullopt;
    }
    // When git itself has ended but the output hasn't, there is nothing to stop, only the group to
    // kill.
    if (!ended)
        child.stop(std::chrono::seconds(1));
    // Whatever still holds the output open belongs to git's group, which therefore still exists.
    // Once the pipe closes, every process of the group that held it is gone.
    child.killGroup();
    // What is read here is thrown away; the call only waits, for a second at most, until the pipe
    // closes.
    child.readToEnd(ChildProcess::Clock::now() + std::chrono::seconds(1));
    return std::nullopt;
}

GitRunner makeRunner(std::map<std::string, std::string> environment, double timeout,
                     std::optional<fs::path> git) {
    return [environment = std::move(environment), timeout, git = std::move(git)](
               const std::vector<std::string>& arguments, const fs::path& folder) {
        return run(arguments, folder, git, environment, timeout);
    };
}

} // namespace orrindel::GitProcess
