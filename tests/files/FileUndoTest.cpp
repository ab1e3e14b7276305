/*
 * Checks undo against real files and a real history on disk. A typical test writes a file, changes
 * it with a planned and applied edit, takes the history entry that comes back, and builds an undo
 * plan from that entry and the same history. The undo plan goes through the same apply step as the
 * edit, so it leaves an entry of its own. Later tests look for writes that stopped part way and
 * bring older side copies into the history. Refusals are expected from the planning step, before
 * anything is applied.
 */
#include "core/files/FileUndo.h"

#include "core/files/FileEdit.h"
#include "core/files/FileErrors.h"
#include "core/files/LegacyImport.h"
#include "core/files/MarkedBlockPlan.h"
#include "tests/files/TempFolder.h"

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

class FileUndoTest : public ::testing::Test {
  protected:
    // Declared first because the history root and the file path below are built from it, and
    // members are initialized in declaration order.
    TempFolder folder;
    FileHistory history = FileHistory::atRoot(folder / "history");
    // Just a path until a test writes to it; tests that skip that step start with no file, so
    // their first edit has no earlier contents to save.
    fs::path file = folder / "rc";

    // Ignores the current contents and writes the given text. It reads the `file` member at the
    // time of the call, so a test can point it elsewhere first. The entry is dereferenced
    // unchecked, so use it for writes that the history records.
    FileHistoryEntry replaceWith(const std::string& text) {
        const auto plan =
            FileEdit::plan(file, "Replaced", std::nullopt,
                           [&](const std::optional<Bytes>&) { return toBytes(text); });
        return *FileEdit::apply(plan, history).entry;
    }
};

TEST_F(FileUndoTest, StateFollowsTheFile) {
    writeText(file, "old\n");
    const auto entry = replaceWith("new\n");
    EXPECT_EQ(FileUndo::state(entry), FileUndo::State::unchangedSince);
    writeText(file, "later\n");
    EXPECT_EQ(FileUndo::state(entry), FileUndo::State::changedSince);
    fs::remove(file);
    EXPECT_EQ(FileUndo::state(entry), FileUndo::State::missing);
}

TEST_F(FileUndoTest, UndoPutsTheBeforeCopyBack) {
    writeText(file, "old\n");
    const auto entry = replaceWith("new\n");
    const auto plan = FileUndo::plan(entry, history);
    EXPECT_EQ(plan.action, "Undid: Replaced");
    EXPECT_EQ(plan.newBytes, toBytes("old\n"));
    // This entry's before copy holds "new\n", the text the undo replaced, which is why undoing it
    // goes forward again.
    const auto undone = FileEdit::apply(plan, history).entry;
    ASSERT_TRUE(undone);
    EXPECT_EQ(*readText(file), "old\n");
    // The undo is itself undoable.
    FileEdit::apply(FileUndo::plan(*undone, history), history);
    EXPECT_EQ(*readText(file), "new\n");
}

TEST_F(FileUndoTest, AFileDeletedSinceComesBackPrivate) {
    writeText(file, "secret-ish\n");
    const auto entry = replaceWith("new\n");
    fs::remove(file);
    // With a umask of 0, the 0600 below has to come from the mode the code sets; a umask of 077
    // would turn even 0666 into 0600. The umask belongs to the whole process, so the old one is
    // put back.
    const mode_t old = ::umask(0);
    FileEdit::apply(FileUndo::plan(entry, history), history);
    ::umask(old);
    EXPECT_EQ(*readText(file), "secret-ish\n");
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST_F(FileUndoTest, NothingToUndoWithoutACopyOrBlock) {
    // There was no file before this write and the edit has no markers, so the entry offers neither
    // a copy to restore nor a block to cut out. That holds whether the created file is still there
    // or gone.
    const auto created = replaceWith("made\n");
    EXPECT_THROW(FileUndo::plan(created, history), FileUndo::NothingToUndo);
    fs::remove(file);
    EXPECT_THROW(FileUndo::plan(created, history), FileUndo::NothingToUndo);
    EXPECT_EQ(std::string(FileUndo::NothingToUndo(file).what()),
              "There's nothing of Orrindel's left in rc to undo.");
}

TEST_F(FileUndoTest, MarkedBlockOfANewFileIsRemoved) {
    const MarkedBlock::Markers markers{"# s", "# e"};
    const auto plan = MarkedBlock::plan(file, "Added block", markers, "# s\nx\n# e");
    const auto entry = *FileEdit::apply(plan, history).entry;
    // Text added around the block after the edit has to survive, so the undo must cut out just the
    // block, not delete the file it once created.
    writeText(file, "mine\n" + *readText(file));
    FileEdit::apply(FileUndo::plan(entry, history), history);
    EXPECT_EQ(*readText(file), "mine\n");
    // Two start markers and one end marker leave it unclear where the block begins, so planning
    // throws instead of guessing.
    writeText(file, "# s\n# s\n# e\n");
    EXPECT_THROW(FileUndo::plan(entry, history), MarkedBlock::BrokenMarkers);
}

TEST_F(FileUndoTest, RedirectedPathsAreRefused) {
    writeText(file, "old\n");
    const auto entry = replaceWith("new\n");
    // The bytes at the path stay the same, but it is now reached through a link, so comparing
    // contents alone would not notice.
    fs::rename(file, folder / "copy");
    fs::create_symlink(folder / "copy", file);
    EXPECT_THROW(FileUndo::plan(entry, history), FileUndo::PathRedirected);

    // Here the last part of the path is still a regular file and its parent folder is the link, so
    // checking the file itself is not enough.
    const fs::path inner = folder / "dir/rc";
    writeText(inner, "old\n");
    file = inner;
    const auto nested = replaceWith("new\n");
    fs::rename(folder / "dir", folder / "dir2");
    fs::create_directory_symlink(folder / "dir2", folder / "dir");
    EXPECT_THROW(FileUndo::plan(nested, history), FileUndo::PathRedirected);
}

TEST_F(FileUndoTest, DamagedCopiesAreNotUsed) {
    writeText(file, "old\n");
    auto entry = replaceWith("new\n");
    // Same length as "old\n" with one letter changed, so a size check would pass and the contents
    // have to be compared.
    writeText(history.beforeURL(entry), "olD\n");
    EXPECT_THROW(FileUndo::plan(entry, history), FileUndo::HistoryCopyUnusable);
    fs::remove(history.beforeURL(entry));
    EXPECT_THROW(FileUndo::plan(entry, history), FileUndo::HistoryCopyUnusable);
    auto lower = replaceWith("newer\n");
    // The changed id differs from the saved one in letter case alone, from index 21 on, and must
    // not be accepted as the same entry.
    std::transform(lower.id.begin() + 21, lower.id.end(), lower.id.begin() + 21,
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_THROW(FileUndo::plan(lower, history), FileUndo::HistoryCopyUnusable);
    EXPECT_EQ(*readText(file), "newer\n");
}

TEST_F(FileUndoTest, FindingsAreRestoredByName) {
    writeText(file, "x\n");
    // Recorded directly, with a copy but no edit behind it. The plan then names the saved copy
    // instead of saying "Undid:".
    const auto found = history.record(file.string(), "Found after writing", toBytes("found\n"),
                                      std::nullopt, std::nullopt, std::nullopt, history.clock());
    const auto plan = FileUndo::plan(found, history);
    EXPECT_EQ(plan.action, "Restored the copy saved as \"Found after writing\"");
    EXPECT_EQ(plan.newBytes, toBytes("found\n"));
}

TEST_F(FileUndoTest, InterruptedWritesAreFound) {
    const std::string written(300, 'w');
    writeText(file, "before\n");
    replaceWith(written);
    EXPECT_TRUE(FileUndo::interruptedWrites(history).empty());

    // The first 100 of the 300 bytes written: a matching start that stops short is what a cut-off
    // write leaves.
    writeText(file, written.substr(0, 100));
    const auto reported = FileUndo::interruptedWrites(history);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].path, file.string());

    // Also 100 bytes, but not the start of what was written, so it counts as someone's later edit.
    writeText(file, std::string(100, 'x'));
    EXPECT_TRUE(FileUndo::interruptedWrites(history).empty());
    writeText(file, "before\n\r\n");
    EXPECT_TRUE(FileUndo::interruptedWrites(history).empty());
    // An empty file is the shortest possible start of the written text, and the entry has a before
    // copy to go back to, so it is reported.
    writeText(file, "");
    EXPECT_EQ(FileUndo::interruptedWrites(history).size(), 1u);

    // A newer finished write for the same path wins.
    writeText(file, written);
    replaceWith("final\n");
    EXPECT_TRUE(FileUndo::interruptedWrites(history).empty());

    // Emptied, but the entry had no before copy: a created file, not reported.
    const fs::path created = folder / "created";
    FileEdit::apply(FileEdit::plan(created, "Created", std::nullopt, std::string("abc")), history);
    writeText(created, "");
    EXPECT_TRUE(FileUndo::interruptedWrites(history).empty());
}

TEST_F(FileUndoTest, AWriteCutOffPartWayIsReportedAtLaunch) {
    writeText(file, "before\n");
    FileEdit::IO io = FileEdit::IO::live();
    // The process dies after 10 bytes: nothing runs after the write step.
    struct Died {};
    // Empties the file, writes 10 of the 99 bytes and throws. The lambda returns void because
    // ASSERT_EQ leaves its function with a plain return.
    io.write = [](int fd, const Bytes& data, FileEdit::WriteProgress&) {
        ASSERT_EQ(::ftruncate(fd, 0), 0);
        ASSERT_EQ(::pwrite(fd, data.data(), 10, 0), 10);
        throw Died{};
    };
    // Does nothing, so a recovery attempt can't put the old bytes back through this step.
    io.restore = [](int, const Bytes&) {};
    const auto plan = FileEdit::plan(file, "Edited", std::nullopt, std::string(99, 'n'));
    try {
        FileEdit::apply(plan, history, io);
    } catch (...) {
    }
    // Simulate the crash: forget the recovery's own records and restore.
    for (const auto& entry : history.entries())
        if (entry.isFinding())
            history.discard(entry.id);
    // Sets the file to exactly what the cut-off write left, whatever the recovery did to it.
    writeText(file, std::string(10, 'n'));
    const auto reported = FileUndo::interruptedWrites(history);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].action, "Edited");
    FileEdit::apply(FileUndo::plan(reported[0], history), history);
    EXPECT_EQ(*readText(file), "before\n");
}

TEST_F(FileUndoTest, LegacySideCopiesAreImportedOnce) {
    writeText(file, "now\n");
    writeText(folder / "rc.orrindel-bak", "bak\n");
    writeText(folder / "rc.orrindel-writing", "writing\n");
    const auto first = FileUndo::LegacyImport::run({file}, history);
    EXPECT_EQ(first.imported,
              (std::vector<fs::path>{folder / "rc.orrindel-bak", folder / "rc.orrindel-writing"}));
    EXPECT_TRUE(first.skipped.empty());
    const auto entries = history.entries();
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.path, file.string());
        EXPECT_FALSE(entry.writtenSHA256);
        EXPECT_TRUE(entry.importedFrom);
    }
    // The import copies and leaves the side file in place, so the second run has to tell from the
    // history that it was already taken. An equal, empty result means nothing was imported and
    // nothing skipped.
    EXPECT_EQ(*readText(folder / "rc.orrindel-bak"), "bak\n");
    EXPECT_EQ(FileUndo::LegacyImport::run({file}, history), FileUndo::LegacyImport{});
}

// A side copy counts as imported only once its copy in File History reads back equal; a copy
// saved wrong is dropped and the side copy is tried again next time.
TEST_F(FileUndoTest, LegacyImportVerifiesTheSavedCopy) {
    writeText(file, "now\n");
    writeText(folder / "rc.orrindel-bak", "bak\n");
    // Garbles just the file named "before" and writes the others as given, so the save itself
    // succeeds and the damage shows up on reading back.
    history.writeFile = [](const fs::path& path, const Bytes& bytes) {
        FileHistory::writeNewFile(path, path.filename() == "before" ? toBytes("garbled\n") : bytes);
    };
    const auto result = FileUndo::LegacyImport::run({file}, history);
    EXPECT_TRUE(result.imported.empty());
    EXPECT_EQ(result.skipped,
              (std::vector<FileUndo::LegacyImport::Skipped>{
                  {folder / "rc.orrindel-bak",
                   "the copy saved in File History didn't match it, so Orrindel will try again "
                   "next time"}}));
    EXPECT_TRUE(history.entries().empty());

    // With the real writer back, the same call succeeds, which shows that the earlier skip was not
    // remembered as done.
    history.writeFile = FileHistory::writeNewFile;
    EXPECT_EQ(FileUndo::LegacyImport::run({file}, history).imported,
              std::vector<fs::path>{folder / "rc.orrindel-bak"});
}

TEST_F(FileUndoTest, LegacyImportThroughLinksAndOddSideFiles) {
    const fs::path real = folder / "real/rc";
    writeText(real, "now\n");
    writeText(folder / "real/rc.orrindel-bak", "bak\n");
    // The path is a link, so side copies are looked for both beside the link and beside its
    // target: one turns up in each place.
    fs::create_symlink(real, file);
    fs::create_directory(folder / "rc.orrindel-writing");
    const auto result = FileUndo::LegacyImport::run({file}, history);
    EXPECT_EQ(result.imported, std::vector<fs::path>{folder / "real/rc.orrindel-bak"});
    EXPECT_EQ(result.skipped, (std::vector<FileUndo::LegacyImport::Skipped>{
                                  {folder / "rc.orrindel-writing", "it isn't a regular file"}}));

    fs::remove(folder / "rc.orrindel-writing");
    writeText(folder / "other", "x");
    writeText(folder / "other.orrindel-bak", "bak");
    ::chmod(history.root.c_str(), 0755);
    // A history folder open to other users refuses the save, and the run reports that as a skip
    // instead of throwing.
    const auto unsafe = FileUndo::LegacyImport::run({folder / "other"}, history);
    ASSERT_EQ(unsafe.skipped.size(), 1u);
    // Compares just the start, because the rest of the sentence depends on the temporary folder's
    // path.
    EXPECT_TRUE(unsafe.skipped[0].reason.starts_with(
        "File History couldn't save it: Orrindel won't save file history in "));
}

} // namespace
} // namespace orrindel
