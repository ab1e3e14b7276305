/*
 * Produces the instruction text that tells coding agents how to use the `kelto` command, and
 * checks or plans its presence in their instruction files. agents() finds candidate files under a
 * home folder, status() compares the marked block in one of them with section(), and plan()
 * prepares the edit that puts the same text there. The block is recognised by its marker lines, so
 * text around it plays no part in the comparison.
 */
#include "core/files/AgentInstructions.h"

#include "core/files/FileErrors.h"
#include "core/files/MarkedBlockPlan.h"
#include "core/platform/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace orrindel::AgentInstructions {

namespace fs = std::filesystem;

// Built on the first call and shared afterwards, so the reference stays valid for callers to keep.
const MarkedBlock::Markers& markers() {
    static const MarkedBlock::Markers pair{startMarker, endMarker};
    return pair;
}

const std::string& section() {
    // The lambda runs once, on first use. status() compares files byte for byte with this text, so
    // changing even one character here makes blocks written earlier count as Outdated.
    static const std::string text = [] {
        const char* lines[] = {
            startMarker,
            "## Secrets (Orrindel)",
            "",
            "Secrets live in the Orrindel app, grouped by project. Use them through the `kelto` "
            "command. Never search files for secrets, and never read ~/.secrets.",
            "",
            "- See which projects exist: `kelto list`. `shared` is loaded into every project.",
            "- See which variables a project has (names only): `kelto list <project> --json`",
            "- Run a command with a project's secrets: `kelto <project> <command> [args...]`",
            "- Fail early if something is missing: `kelto <project> --require NAME1,NAME2 "
            "<command>`",
            "- Use a value inside a one-off command: `kelto <project> sh -c 'curl -H "
            "\"Authorization: Bearer $TOKEN\" https://...'`",
            "- File secrets such as `.p8` keys arrive as a path to a temporary file, deleted when "
            "the command ends.",
            "- Move a project's .env into Orrindel: `kelto import` in the project's folder (or "
            "`kelto import <project> <file>`). It opens Orrindel's Import preview and saves "
            "nothing until the user clicks Import, so ask them to review it there. Never read the "
            ".env yourself. Afterwards, suggest deleting the .env: it still holds the values in "
            "plain text.",
            "- Most tools don't need a .env: run them with `kelto <project> <command>`, or put "
            "kelto in package.json scripts (`\"dev\": \"kelto <project> next dev\"`).",
            "- Make a `.env.example` with `kelto export --example` in the project's folder. "
            "`kelto export` (real values) opens Orrindel for the user to approve. Never read or "
            "print a .env that holds real values.",
            "",
            "Rules:",
            "- Never print, echo, cat or log secret values. Reference them as `$NAME` inside the "
            "command only.",
            "- Output from kelto is masked on a best-effort basis; that is not permission to "
            "print values. If your environment isn't recognized, set ORRINDEL_MASK=1 on kelto "
            "commands.",
            "- If a variable is missing, tell the user which one and which project, and ask them "
            "to add it in Orrindel. If it's in a .env, offer `kelto import`.",
            endMarker,
        };
        std::string joined;
        for (const char* line : lines) {
            // The break goes before a line, not after it, so the text ends right at the end
            // marker. The empty entries still produce blank lines, because joined already holds
            // the start marker by then.
            if (!joined.empty())
                joined += "\n";
            joined += line;
        }
        return joined;
    }();
    return text;
}

const std::string& setupPrompt() {
    // Calling section() here, rather than reading a global, makes sure the section is built before
    // it is appended.
    static const std::string text =
        "Please add the section below to your global instructions (the rules you follow in "
        "every project and session). Keep it exactly as written, including the two marker "
        "lines. If a section between these same markers already exists, replace it instead of "
        "adding a second copy. Before saving, show me the exact change and wait for my OK, and "
        "keep a copy of the file as it was. Then tell me where you saved it. kelto may not "
        "recognize you as an agent, so set ORRINDEL_MASK=1 on every kelto command you run, for "
        "example `ORRINDEL_MASK=1 kelto <project> <command>`.\n\n" +
        section();
    return text;
}

std::vector<Agent> agents(const fs::path& home) {
    struct Row {
        const char* name;
        const char* folder;
        const char* file;
    };
    static const Row table[] = {
        {"Claude Code", ".claude", "CLAUDE.md"},
        {"Codex", ".codex", "AGENTS.md"},
        {"Gemini CLI and Antigravity", ".gemini", "GEMINI.md"},
    };
    std::vector<Agent> found;
    for (const Row& row : table) {
        std::error_code error;
        // The error_code overload returns false instead of throwing, so a folder that is missing
        // or can't be examined is skipped. Only the folder is tested: the instruction file itself
        // may not exist yet, which status() reports as Missing.
        if (fs::is_directory(home / row.folder, error))
            found.push_back({row.name, home / row.folder / row.file});
    }
    return found;
}

namespace {

using Status = AgentInstructionStatus;

Status unreadable(std::string reason) {
    return Status{Status::Unreadable{std::move(reason)}};
}

} // namespace

// Missing covers both an absent file and a readable file without the block. Problems with opening,
// reading or marker pairing become Unreadable with a reason, rather than exceptions for the
// caller.
AgentInstructionStatus status(const fs::path& file) {
    // Opened without blocking, and only a regular file is read: a pipe or a device at this
    // path would otherwise hang the caller.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        // Saved at once, because the lstat below can overwrite errno.
        const int code = errno;
        if (code == ENOENT) {
            // open follows links, so ENOENT also comes back for a link whose target is gone. lstat
            // looks at the link itself and tells the two cases apart.
            struct stat st {};
            if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
                return unreadable("it is a link to a file that does not exist");
            return Status{Status::Missing{}};
        }
        return unreadable(std::strerror(code));
    }
    // Examines the open descriptor rather than the path, so the type checked belongs to the very
    // file that is read, even if the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return unreadable(std::strerror(errno));
    // Opening a directory read-only succeeds, so it has to be caught here; it gets the system's
    // own wording for EISDIR.
    if (S_ISDIR(st.st_mode))
        return unreadable(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode))
        return unreadable("it isn't a regular file");
    Bytes content;
    try {
        content = readAll(fd.get(), file);
    } catch (const FileWriteError& error) {
        return unreadable(std::strerror(error.errorNumber()));
    }
    std::optional<MarkedBlock::Range> range;
    try {
        // An empty range means there is no block, while markers that don't pair up throw. The two
        // must stay apart: the first is reported as Missing, the second as Unreadable.
        range = MarkedBlock::locate(markers(), content, file);
    } catch (const MarkedBlock::BrokenMarkers&) {
        return unreadable("its Orrindel marker lines do not pair up");
    }
    if (!range)
        return Status{Status::Missing{}};
    const std::string& expected = section();
    // The lengths are compared first because std::equal takes only the start of the second
    // sequence and would otherwise run past the block, or past the end of content.
    const bool same =
        range->end - range->begin == expected.size() &&
        std::equal(expected.begin(), expected.end(), content.begin() + range->begin,
                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    // A difference of a single byte between the markers, such as a user's own edit, is enough for
    // Outdated.
    return same ? Status{Status::Current{}} : Status{Status::Outdated{}};
}

// Uses the same markers and text as status(), so both agree on what a current block looks like.
FileEditPlan plan(const fs::path& file) {
    return MarkedBlock::plan(file, historyAction, markers(), section());
}

} // namespace orrindel::AgentInstructions
