/*
 * Undoes recorded file changes under different states of the disk. The current bytes decide what
 * `undoFileChange()` does: it queues an edit whose button names the kind of restore, or shows an
 * alert in Settings when there is nothing to restore or the saved copy is gone. An undo shares the
 * single review queue with other changes, so it is refused while another review is open. The last
 * test covers reloading the history and the flag for old copies.
 */
#include "core/files/AgentInstructions.h"
#include "core/files/FileEdit.h"
#include "tests/app/filechanges/FileChangesFixture.h"

#include <QSignalSpy>

namespace orrindel::testing {
namespace {

class FileUndoFlow : public FileChangesFixture {
  public:
    // Writes the file through the File History, as a confirmed review does.
    FileHistoryEntry changed(const std::string& name, const std::string& before,
                             const std::string& after) {
        write(inHome(name), before);
        // The new text ignores what the file held, so the history entry has exactly `before` and
        // `after` as its two sides.
        auto plan = FileEdit::plan(inHome(name), "Test change", std::nullopt,
                                   [after](const std::optional<Bytes>&) { return toBytes(after); });
        auto result = FileEdit::apply(plan, model->history());
        return *result.entry;
    }
};

TEST_F(FileUndoFlow, AFileEditedByOthersOffersRestoreAnyway) {
    makeModel();
    auto entry = changed("notes", "before\n", "after\n");
    // The file now matches neither side of the entry. The undo is still offered, but under a
    // button that warns, because confirming it also discards the other line.
    write(inHome("notes"), "after\nand someone else's line\n");
    area().undoFileChange(entry);
    ASSERT_EQ(area().pendingFileEdits().size(), 1u);
    EXPECT_EQ(firstEdit().confirmTitle, "Restore Anyway");
    area().confirmPendingFileEdit(firstEdit().id);
    EXPECT_EQ(read(inHome("notes")), "before\n");
}

TEST_F(FileUndoFlow, AFileAlreadyAsItWasShowsOnlyTheSettingsAlert) {
    makeModel();
    auto entry = changed("notes", "before\n", "after\n");
    // The file already equals the saved copy, so no edit is queued and the alert is the whole
    // answer.
    write(inHome("notes"), "before\n");
    area().undoFileChange(entry);
    EXPECT_TRUE(area().pendingFileEdits().empty());
    ASSERT_TRUE(area().settingsAlert());
    EXPECT_EQ(area().settingsAlert()->title, "Undo");
    EXPECT_EQ(area().settingsAlert()->message, "~/notes is already as it was.");
    EXPECT_FALSE(model->alert());
    EXPECT_FALSE(area().hasFileReviewOpen());
}

TEST_F(FileUndoFlow, AFindingIsRestoredAsTheseBytes) {
    makeModel();
    write(inHome("notes"), "now\n");
    // The entry has bytes that were found but no written counterpart, so there is no change to
    // reverse. The button offers the bytes themselves instead of an undo.
    auto entry =
        model->history().record(inHome("notes").string(), "Found after writing", toBytes("found\n"),
                                std::nullopt, std::nullopt, std::nullopt, Date::now());
    area().undoFileChange(entry);
    ASSERT_EQ(area().pendingFileEdits().size(), 1u);
    EXPECT_EQ(firstEdit().confirmTitle, "Restore These Bytes");
}

TEST_F(FileUndoFlow, AMissingSavedCopyIsCouldntUndo) {
    makeModel();
    auto entry = changed("notes", "before\n", "after\n");
    // The undo needs the saved bytes to build its plan. Without them it must end in an alert and
    // leave no half-open review behind.
    std::filesystem::remove(model->history().beforeURL(entry));
    area().undoFileChange(entry);
    ASSERT_TRUE(area().settingsAlert());
    EXPECT_EQ(area().settingsAlert()->title, "Couldn't undo");
    EXPECT_FALSE(area().settingsAlert()->message.empty());
    EXPECT_FALSE(area().hasFileReviewOpen());
}

TEST_F(FileUndoFlow, UndoWhileAnotherReviewIsOpenLeavesANote) {
    makeModel();
    auto entry = changed("notes", "before\n", "after\n");
    write(inHome(".claude/CLAUDE.md"), "# Mine");
    area().addAgentInstructions();
    area().undoFileChange(entry);
    // The refused undo must not move the agent review to Settings. Its note was added first, so it
    // comes before "Claude Code: skipped", and it appears in the main window.
    EXPECT_FALSE(area().reviewsInSettings());
    area().skipPendingFileEdit();
    area().showFileEditSummary();
    EXPECT_FALSE(area().settingsAlert());
    EXPECT_EQ(model->alert()->message,
              "Undo wasn't started because another change was still open for review. Choose it "
              "again in Settings > File Changes.\nClaude Code: skipped");
}

TEST_F(FileUndoFlow, ReloadNotesOldCopiesStillOnDisk) {
    makeModel();
    write(inHome(".zshrc"), "mine\n");
    write(inHome(".zshrc.orrindel-bak"), "older\n");
    area().importLegacyCopies();
    ASSERT_EQ(area().fileHistory().size(), 1u);
    EXPECT_TRUE(area().hasLegacyBackups());
    std::filesystem::remove(inHome(".zshrc.orrindel-bak"));
    // The spies start after the import, so they count the signals of the reload alone. The entries
    // are the same, so only the flag for old copies reports a change.
    QSignalSpy historyChanges(&area(), &FileChangesModel::fileHistoryChanged);
    QSignalSpy legacyChanges(&area(), &FileChangesModel::hasLegacyBackupsChanged);
    area().reloadFileHistory();
    EXPECT_FALSE(area().hasLegacyBackups());
    EXPECT_EQ(historyChanges.count(), 0);
    EXPECT_EQ(legacyChanges.count(), 1);
}

} // namespace
} // namespace orrindel::testing
