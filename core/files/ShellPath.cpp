/*
 * Asks a login shell for its PATH, looks for a folder in a PATH, and plans the edit that adds
 * $HOME/.local/bin to a start-up file. The query goes through the caller's Runner with an
 * environment built here, and its prefix marks the reply among other output. The edit is a marked
 * block, so planning it again replaces the old block.
 */
#include "core/files/ShellPath.h"

#include "core/files/MarkedBlockPlan.h"
#include "core/files/ProcessRunner.h"
#include "core/files/ShellRcFile.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace orrindel::ShellPath {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kReplyPrefix = "ORRINDEL_PATH=";
const MarkedBlock::Markers kPathMarkers{"# orrindel:path:start", "# orrindel:path:end"};
const MarkedBlock::Markers kCompletionMarkers{"# orrindel:start", "# orrindel:end"};
} // namespace

Runner processRunner() {
    return [](const std::string& executable, const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& environment) {
        return runCapturingOutput(executable, arguments, environment);
    };
}

QueryContext QueryContext::current() {
    QueryContext context;
    if (const passwd* entry = ::getpwuid(::getuid()))
        context.userName = entry->pw_name;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            context.temporaryFolder = value;
            return context;
        }
    }
    context.temporaryFolder = "/tmp";
    return context;
}

std::string queryCommand(Shell shell) {
    // PATH is passed as an argument, so the command text doesn't hold the whole reply prefix and
    // can't be taken for the reply if it is echoed. The leading line break starts the reply on a
    // line of its own.
    const std::string printf = "printf '\\nORRINDEL_%s=%s\\n' PATH ";
    // In fish PATH is a list, so it is joined with colons to match the other shells.
    return printf + (shell == Shell::fish ? "(string join : -- $PATH)" : "\"$PATH\"");
}

std::map<std::string, std::string>
queryEnvironment(const std::string& shellPath, const fs::path& home, const QueryContext& context) {
    return {
        {"HOME", home.string()},    {"PATH", "/usr/bin:/bin:/usr/sbin:/sbin"},
        {"USER", context.userName}, {"LOGNAME", context.userName},
        {"SHELL", shellPath},       {"TMPDIR", context.temporaryFolder.string()},
    };
}

std::optional<std::string> loginShellPath(const std::string& shellPath, const fs::path& home,
                                          const Runner& runner, std::optional<Shell> shell,
                                          const QueryContext& context) {
    if (!shell)
        shell = shellNamed(fs::path(shellPath).filename().string());
    if (!shell)
        return std::nullopt;
    const auto output = runner(shellPath, {"-ilc", queryCommand(*shell)},
                               queryEnvironment(shellPath, home, context));
    if (!output)
        return std::nullopt;
    // Searches from the last line back, so the last reply wins over anything start-up files print
    // before it. With "x\nORRINDEL_PATH=/bin\n" the empty piece after the final break is passed
    // over, then "/bin" is returned.
    std::size_t end = output->size();
    while (true) {
        // At 0, end - 1 would wrap round and search the whole output again without end.
        const std::size_t cut = end == 0 ? std::string::npos : output->rfind('\n', end - 1);
        const std::size_t begin = cut == std::string::npos ? 0 : cut + 1;
        const std::string_view piece(output->data() + begin, end - begin);
        if (piece.starts_with(kReplyPrefix))
            return std::string(piece.substr(kReplyPrefix.size()));
        if (cut == std::string::npos)
            return std::nullopt;
        end = cut;
    }
}

namespace {
std::string withoutTrailingSlashes(std::string path) {
    // The size check keeps "/" itself.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
} // namespace

// Entries are compared as text, so "/usr/bin/" matches "/usr/bin" but links aren't resolved. Empty
// entries are skipped.
bool contains(const fs::path& folder, const std::string& path) {
    const std::string wanted = withoutTrailingSlashes(folder.string());
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t cut = path.find(':', begin);
        if (cut == std::string::npos)
            cut = path.size();
        const std::string entry = path.substr(begin, cut - begin);
        if (!entry.empty() && withoutTrailingSlashes(entry) == wanted)
            return true;
        begin = cut + 1;
    }
    return false;
}

fs::path setupFile(Shell shell, const fs::path& home) {
    // Not the completion file, which fish loads only when it completes that command; conf.d is
    // read at every start.
    if (shell == Shell::fish)
        return home / ".config" / "fish" / "conf.d" / "orrindel.fish";
    return ShellCompletion::rcFile(shell, home);
}

std::string pathLine(Shell shell) {
    if (shell == Shell::fish)
        return "contains -- $HOME/.local/bin $PATH; or set -gx PATH $HOME/.local/bin $PATH";
    // The colons around $PATH let the pattern match a first or last entry too, so the folder isn't
    // added twice.
    return "case \":$PATH:\" in *\":$HOME/.local/bin:\"*) ;; *) export "
           "PATH=\"$HOME/.local/bin:$PATH\" ;; esac";
}

std::string block(Shell shell) {
    return kPathMarkers.start + "\n# Puts kelto's folder on your PATH, added by Orrindel.\n" +
           pathLine(shell) + "\n" + kPathMarkers.end;
}

// The completion markers are the anchor, so a new PATH block goes before an existing completion
// block.
FileEditPlan plan(Shell shell, const fs::path& home) {
    return MarkedBlock::plan(setupFile(shell, home), historyAction, kPathMarkers, block(shell),
                             kCompletionMarkers);
}

} // namespace orrindel::ShellPath
