/*
 * Exercises AgentInstructions on real files in a temporary home: which agents are found, the exact
 * text offered, and the status, plan, apply and undo of the marked section. A plan goes through
 * FileEdit::apply together with a FileHistory, and the entry that comes back is what FileUndo
 * needs to plan the removal. The fixture roots the history in the same temporary home as the
 * agent's file.
 */
#include "core/files/AgentInstructions.h"

#include "core/files/FileEdit.h"
#include "core/files/FileUndo.h"
#include "tests/files/TempFolder.h"
#include "tests/support/OrdinaryUser.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel {
namespace {

using test::modeOf;
using test::readText;
using test::TempFolder;
using test::writeText;
namespace fs = std::filesystem;
using Status = AgentInstructionStatus;

// Hashes with the sha256sum program, so the expected digest doesn't come from the project's own
// code. The path goes into single quotes and so must not contain one. A pipe that can't be opened
// gives an empty string, which fails the caller's comparison.
std::string sha256sum(const fs::path& file) {
    const std::string command = "sha256sum '" + file.string() + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::array<char, 65> digest{};
    // The program prints the 64 hex digits first and the file name after them; reading stops at
    // the digits.
    const auto n = std::fread(digest.data(), 1, 64, pipe);
    ::pclose(pipe);
    return std::string(digest.data(), n);
}

class AgentInstructionsTest : public ::testing::Test {
  protected:
    // Declared first, because the two members below are built from its path.
    TempFolder home;
    FileHistory history = FileHistory::atHome(home.path(), std::nullopt);
    fs::path claude = home / ".claude/CLAUDE.md";
};

TEST_F(AgentInstructionsTest, FindsAgentsWhoseFolderExists) {
    EXPECT_TRUE(AgentInstructions::agents(home.path()).empty());
    fs::create_directory(home / ".claude");
    // A plain file at the folder's name doesn't count, so this agent is absent from the expected
    // list.
    writeText(home / ".codex", "a file, not a folder");
    fs::create_directory(home / "gemini-real");
    // A link to a folder does count, and the reported path keeps the link's name instead of
    // gemini-real.
    fs::create_directory_symlink(home / "gemini-real", home / ".gemini");
    EXPECT_EQ(
        AgentInstructions::agents(home.path()),
        (std::vector<AgentInstructions::Agent>{
            {"Claude Code", claude}, {"Gemini CLI and Antigravity", home / ".gemini/GEMINI.md"}}));
}

TEST_F(AgentInstructionsTest, SectionAndPromptText) {
    const std::string& section = AgentInstructions::section();
    EXPECT_TRUE(section.starts_with("<!-- orrindel:start -->\n## Secrets (Orrindel)\n\nSecrets"));
    EXPECT_TRUE(section.ends_with("offer `kelto import`.\n<!-- orrindel:end -->"));
    // The section has no newline at its end, so 19 newlines make 20 lines.
    EXPECT_EQ(std::count(section.begin(), section.end(), '\n'), 19);
    // The single quotes keep the outer shell from expanding $TOKEN, which leaves it to the inner
    // sh.
    EXPECT_NE(section.find("sh -c 'curl -H \"Authorization: Bearer $TOKEN\" https://...'`"),
              std::string::npos);
    const std::string& prompt = AgentInstructions::setupPrompt();
    EXPECT_TRUE(prompt.starts_with("Please add the section below to your global instructions"));
    EXPECT_TRUE(prompt.ends_with("`ORRINDEL_MASK=1 kelto <project> <command>`.\n\n" + section));
}

TEST_F(AgentInstructionsTest, AddCheckRefuseAndUndoTheSection) {
    fs::create_directory(home / ".claude");
    // The folder is there but the file isn't, which reads as Missing, not as Unreadable.
    EXPECT_EQ(AgentInstructions::status(claude), Status{Status::Missing{}});

    const auto plan = AgentInstructions::plan(claude);
    ASSERT_FALSE(plan.diffLines().empty());
    // There was no text before, so the diff can hold nothing but added lines.
    for (const auto& line : plan.diffLines())
        EXPECT_EQ(line.kind, DiffLine::Kind::added) << line.text;

    const auto result = FileEdit::apply(plan, history);
    ASSERT_TRUE(result.entry);
    EXPECT_EQ(*readText(claude), AgentInstructions::section() + "\n");
    EXPECT_EQ(AgentInstructions::status(claude), Status{Status::Current{}});

    const fs::path orrindel = home / ".local/share/Orrindel";
    // Each folder down to the entry, and the files in it, must be closed to other users.
    EXPECT_EQ(modeOf(orrindel), 0700u);
    EXPECT_EQ(modeOf(orrindel / "File History"), 0700u);
    const fs::path folder = history.root / result.entry->id;
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder / "written"), 0600u);
    EXPECT_EQ(modeOf(folder / "entry.json"), 0600u);
    EXPECT_EQ(sha256sum(folder / "written"), *result.entry->writtenSHA256);

    // Once the section is current, planning again gives an edit that changes nothing.
    EXPECT_TRUE(AgentInstructions::plan(claude).isUnchanged());

    // Another agent's file changes while its plan is reviewed: nothing written or recorded.
    const fs::path codex = home / ".codex/AGENTS.md";
    writeText(codex, "mine\n");
    // This plan rests on the text "mine\n". The write that follows makes it stale, so apply has to
    // throw and leave both the file and the history alone.
    const auto pending = AgentInstructions::plan(codex);
    writeText(codex, "mine\nmore\n");
    EXPECT_THROW(FileEdit::apply(pending, history), FileEdit::ChangedSincePreview);
    EXPECT_EQ(*readText(codex), "mine\nmore\n");
    // Still just the entry of the first apply.
    EXPECT_EQ(history.entries().size(), 1u);

    writeText(claude, *readText(claude) + "my own line\n");

    // Undo takes out exactly the block, keeping the line added since.
    EXPECT_EQ(FileUndo::state(*result.entry), FileUndo::State::changedSince);
    const auto undo = FileUndo::plan(*result.entry, history);
    EXPECT_EQ(undo.action, "Undid: Added Orrindel instructions for agents");
    // The undo is an edit like any other: it goes through apply and gets an entry of its own.
    ASSERT_TRUE(FileEdit::apply(undo, history).entry);
    EXPECT_EQ(*readText(claude), "my own line\n");
    // The block is gone now, so the same entry can't be undone twice.
    EXPECT_THROW(FileUndo::plan(*result.entry, history), FileUndo::NothingToUndo);
}

TEST_F(AgentInstructionsTest, StatusOfOddFiles) {
    fs::create_directory(home / ".claude");
    writeText(claude, "intro\n" + AgentInstructions::section() + "\noutro\n");
    EXPECT_EQ(AgentInstructions::status(claude), Status{Status::Current{}});

    std::string crlf = AgentInstructions::section();
    // The search goes on at at + 2, past the pair just written. From at + 1 it would find the same
    // newline again and never end.
    for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2))
        crlf.replace(at, 1, "\r\n");
    writeText(claude, crlf + "\r\n");
    // The section with foreign line ends counts as Outdated. The plan puts the section back with
    // its own line ends and keeps the \r\n after the end marker, which is outside the block.
    EXPECT_EQ(AgentInstructions::status(claude), Status{Status::Outdated{}});
    EXPECT_EQ(toString(AgentInstructions::plan(claude).newBytes),
              AgentInstructions::section() + "\r\n");

    // Two start markers and one end marker leave the extent of the block unclear, so this is a
    // refusal and not an Outdated section.
    writeText(claude, "<!-- orrindel:start -->\n<!-- orrindel:start -->\n<!-- orrindel:end -->\n");
    EXPECT_EQ(AgentInstructions::status(claude),
              Status{Status::Unreadable{"its Orrindel marker lines do not pair up"}});

    fs::remove(claude);
    fs::create_symlink(home / "missing.md", claude);
    EXPECT_EQ(AgentInstructions::status(claude),
              Status{Status::Unreadable{"it is a link to a file that does not exist"}});

    fs::remove(claude);
    // Opening a pipe that has no writer normally blocks, so status has to learn the file's type
    // without waiting on it.
    ASSERT_EQ(::mkfifo(claude.c_str(), 0600), 0);
    EXPECT_EQ(AgentInstructions::status(claude),
              Status{Status::Unreadable{"it isn't a regular file"}});

    // The superuser may read a file whatever its mode, so this can't be checked as root. The
    // function passed in returns an empty string when the check holds and otherwise says what went
    // wrong.
    EXPECT_TRUE(test::holdsForAnOrdinaryUser([]() -> std::string {
        TempFolder other;
        const auto file = other / "CLAUDE.md";
        writeText(file, "x");
        ::chmod(file.c_str(), 0);
        return AgentInstructions::status(file) == Status{Status::Unreadable{"Permission denied"}}
                   ? ""
                   : "an unreadable file did not read as refused with \"Permission denied\"";
    }));
}

} // namespace
} // namespace orrindel
