/*
 * Asks git, through the runner the caller passes in, whether a file is tracked or ignored, and
 * builds the .gitignore line for one file. The status check runs up to three git commands in the
 * file's folder and stops at the first that settles the answer. The ignore line needs no git: both
 * paths are compared with their links resolved, and the remainder is escaped. No state is kept, so
 * each call asks git afresh.
 */
#include "core/files/GitIgnoreCheck.h"

#include <string_view>

namespace orrindel::GitIgnoreCheck {
namespace {

namespace fs = std::filesystem;

fs::path resolved(const fs::path& path) {
    std::error_code ec;
    auto absolute = fs::absolute(path, ec);
    if (ec)
        return path.lexically_normal();
    // Resolves the part of the path that exists and appends the rest, so a file or folder still to
    // be created works too.
    auto canonical = fs::weakly_canonical(absolute, ec);
    return (ec ? absolute : canonical).lexically_normal();
}

std::string trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\n\r\v\f";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(space);
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

GitRunner defaultRunner() {
    return GitProcess::makeRunner();
}

std::optional<fs::path> repositoryRoot(const fs::path& folder, const GitRunner& runner) {
    auto result = runner({"rev-parse", "--show-toplevel"}, folder);
    if (!result || result->status != 0)
        return std::nullopt;
    auto root = trimmed(result->output);
    if (root.empty())
        return std::nullopt;
    return fs::path(root);
}

GitStatus status(const fs::path& file, const GitRunner& runner) {
    auto folder = file.parent_path();
    auto name = file.filename().string();

    auto top = runner({"rev-parse", "--show-toplevel"}, folder);
    if (!top)
        return GitStatus::unknown;
    // git uses 128 for fatal errors in general, not just for a missing repository, so a .git on
    // the way up makes the answer unknown.
    if (top->status == 128)
        return hasGitAbove(folder) ? GitStatus::unknown : GitStatus::notRepository;
    if (top->status != 0)
        return GitStatus::unknown;

    // Without :(literal) git would read the name as a pattern, and a new file a*.txt would count
    // as tracked because of ab.txt.
    auto tracked = runner({"ls-files", "--error-unmatch", "--", ":(literal)" + name}, folder);
    if (!tracked)
        return GitStatus::unknown;
    if (tracked->status == 0)
        return GitStatus::tracked;
    if (tracked->status != 1)
        return GitStatus::unknown;

    // Asked only after the tracked check, because check-ignore doesn't report tracked files as
    // ignored. The ./ keeps a name that starts with a colon from being read as pathspec syntax.
    auto ignored = runner({"check-ignore", "-q", "--", "./" + name}, folder);
    if (!ignored)
        return GitStatus::unknown;
    if (ignored->status == 0)
        return GitStatus::ignored;
    if (ignored->status == 1)
        return GitStatus::notIgnored;
    return GitStatus::unknown;
}

bool hasGitAbove(const fs::path& folder) {
    auto current = resolved(folder);
    for (;;) {
        std::error_code ec;
        if (fs::exists(current / ".git", ec))
            return true;
        // The parent of the root is the root itself, so the loop would never end without this
        // test.
        if (current.empty() || current == current.root_path())
            return false;
        current = current.parent_path();
    }
}

std::optional<std::string> relativePath(const fs::path& file, const fs::path& root) {
    auto rootText = resolved(root).string();
    // The slash keeps /a/bc from passing as a file below /a/b.
    if (!rootText.ends_with("/"))
        rootText += "/";
    // The file's own name is kept: a file that is itself a link is named by the link.
    auto fileText = (resolved(file.parent_path()) / file.filename()).string();
    if (fileText.size() > rootText.size() && fileText.starts_with(rootText))
        return fileText.substr(rootText.size());
    return std::nullopt;
}

std::optional<std::string> ignoreLine(const fs::path& file, const fs::path& root) {
    auto rel = relativePath(file, root);
    // A rule is one line: a line break in the name or in a folder on the way would write the
    // pieces as rules of their own.
    if (!rel || rel->find_first_of("\n\r") != std::string::npos)
        return std::nullopt;
    // The leading slash ties the rule to the root; a bare name would match in every subfolder. A
    // file a*.txt gives /a\*.txt.
    std::string line = "/";
    for (char c : *rel) {
        if (std::string_view("\\*?[]!").find(c) != std::string_view::npos)
            line += '\\';
        line += c;
    }
    // git drops trailing spaces from a rule unless a backslash stands before them.
    if (line.ends_with(" ")) {
        line.back() = '\\';
        line += ' ';
    }
    return line;
}

} // namespace orrindel::GitIgnoreCheck
