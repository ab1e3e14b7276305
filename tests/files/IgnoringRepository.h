#pragma once

#include "core/files/GitRunner.h"
#include "tests/files/TempFolder.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace orrindel::test {

// An empty git repository, made in a folder of its own, that answers what `git status` shows in
// another folder taken as its work tree when the ignore file holds one pattern.
class IgnoringRepository {
  public:
    // The patterns people write to keep .env files out of version control, the anchored one that
    // several frameworks generate, and none at all (an empty ignore file).
    static inline const std::vector<std::string> patterns = {".env",  ".env.*", "*.env",
                                                             ".env*", "/.env",  ""};

    // The pattern's words for a failure message.
    static std::string describe(std::size_t pattern) {
        return patterns[pattern].empty() ? "no ignore file"
                                         : patterns[pattern] + " in the ignore file";
    }

    explicit IgnoringRepository(const std::filesystem::path& folder) : folder_(folder) {
        for (std::size_t i = 0; i < patterns.size(); ++i)
            writeText(ignoreFile(i), patterns[i].empty() ? "" : patterns[i] + "\n");
        auto init = GitProcess::run({"init", "-q", (folder_ / "repository").string()}, folder_,
                                    std::nullopt, {}, timeout);
        if (!init || init->status != 0)
            throw std::runtime_error("git init failed");
    }

    // What `git status --porcelain` lists in the work tree when the ignore file holds only the
    // pattern.
    std::string status(std::size_t pattern, const std::filesystem::path& workTree) const {
        auto result = git(pattern, workTree, {"status", "--porcelain"});
        if (!result || result->status != 0)
            throw std::runtime_error("git status failed");
        return result->output;
    }

    // What `git status --porcelain` lists in a work tree holding the file alone, or nothing.
    std::string shownAlone(std::size_t pattern, const std::string& name, bool present) const {
        return present && !ignores(pattern, name) ? "?? " + name + "\n" : "";
    }

    // Whether the pattern keeps a file of that name out.
    bool ignores(std::size_t pattern, const std::string& name) const {
        auto result = git(pattern, folder_, {"check-ignore", "-q", "--no-index", "--", name});
        return result && result->status == 0;
    }

  private:
    static constexpr double timeout = 60.0;

    std::filesystem::path ignoreFile(std::size_t pattern) const {
        return folder_ / ("ignore" + std::to_string(pattern));
    }

    std::optional<GitOutput> git(std::size_t pattern, const std::filesystem::path& workTree,
                                 const std::vector<std::string>& command) const {
        std::vector<std::string> arguments = {"--git-dir=" +
                                                  (folder_ / "repository" / ".git").string(),
                                              "--work-tree=" + workTree.string(), "-c",
                                              "core.excludesFile=" + ignoreFile(pattern).string()};
        arguments.insert(arguments.end(), command.begin(), command.end());
        return GitProcess::run(arguments, workTree, std::nullopt, {}, timeout);
    }

    std::filesystem::path folder_;
};

} // namespace orrindel::test
