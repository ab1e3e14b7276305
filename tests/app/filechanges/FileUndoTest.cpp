#include "core/files/AgentInstructions.h"
#include "core/files/FileEdit.h"
#include "tests/app/filechanges/FileChangesFixture.h"

namespace orrindel::testing {
namespace {

class FileUndoFlow : public FileChangesFixture {
  public:
    // Writes the file through the File History, as a confirmed review does.
    FileHistoryEntry changed(const std::string& name, const std::string& before,
                             const std::string& after) {
        write(inHome(name), before);
        auto plan = FileEdit::plan(inHome(name), "Test change", std::nullopt,
                                   [after](const std::optional<Bytes>&) { return toBytes(after); });
        auto result = FileEdit::apply(plan, model->history());
        return *result.entry;
    }
};

TEST_F(FileUndoFlow, AFileEditedByOthersOffersRestoreAnyway) {
    makeModel();
    auto entry = changed("notes", "before\n", "after\n");
    write(inHome("notes"), "after\nand someone else's line\n");
    model->undoFileChange(entry);
    ASSERT_EQ(model->pendingFileEdits().size(), 1u);
    EXPECT_EQ(firstEdit().confirmTitle, "Restore Anyway");
    model->confirmPendingFileEdit(firstEdit().id);
    EXPECT_EQ(read(inHome("notes")), "before\n");
}

TEST_F(FileUndoFlow, AFileAlreadyAsItWasShowsOnlyTheSettingsAlert) {
    makeModel();
    auto entry = changed("notes", "before\n", "after\n");
    write(inHome("notes"), "before\n");
    model->undoFileChange(entry);
    EXPECT_TRUE(model->pendingFileEdits().empty());
    ASSERT_TRUE(model->settingsAlert());
    EXPECT_EQ(model->settingsAlert()->title, "Undo");
    EXPECT_EQ(model->settingsAlert()->message, "~/notes is already as it was.");
    EXPECT_FALSE(model->alert());
    EXPECT_FALSE(model->hasFileReviewOpen());
}

TEST_F(FileUndoFlow, AFindingIsRestoredAsTheseBytes) {
    makeModel();
    write(inHome("notes"), "now\n");
    auto entry =
        model->history().record(inHome("notes").string(), "Found after writing", toBytes("found\n"),
                                std::nullopt, std::nullopt, std::nullopt, Date::now());
    model->undoFileChange(entry);
    ASSERT_EQ(model->pendingFileEdits().size(), 1u);
    EXPECT_EQ(firstEdit().confirmTitle, "Restore These Bytes");
}

TEST_F(FileUndoFlow, AMissingSavedCopyIsCouldntUndo) {
    makeModel();
    auto entry = changed("notes", "before\n", "after\n");
    std::filesystem::remove(model->history().beforeURL(entry));
    model->undoFileChange(entry);
    ASSERT_TRUE(model->settingsAlert());
    EXPECT_EQ(model->settingsAlert()->title, "Couldn't undo");
    EXPECT_FALSE(model->settingsAlert()->message.empty());
    EXPECT_FALSE(model->hasFileReviewOpen());
}

TEST_F(FileUndoFlow, UndoWhileAnotherReviewIsOpenLeavesANote) {
    makeModel();
    auto entry = changed("notes", "before\n", "after\n");
    write(inHome(".claude/CLAUDE.md"), "# Mine");
    model->addAgentInstructions();
    model->undoFileChange(entry);
    EXPECT_FALSE(model->reviewsInSettings());
    model->skipPendingFileEdit();
    model->showFileEditSummary();
    EXPECT_FALSE(model->settingsAlert());
    EXPECT_EQ(model->alert()->message,
              "Undo wasn't started because another change was still open for review. Choose it "
              "again in Settings > File Changes.\nClaude Code: skipped");
}

TEST_F(FileUndoFlow, ReloadNotesOldCopiesStillOnDisk) {
    makeModel();
    write(inHome(".zshrc"), "mine\n");
    write(inHome(".zshrc.orrindel-bak"), "older\n");
    model->importLegacyCopies();
    ASSERT_EQ(model->fileHistory().size(), 1u);
    EXPECT_TRUE(model->hasLegacyBackups());
    std::filesystem::remove(inHome(".zshrc.orrindel-bak"));
    FieldRecorder recorder(*model);
    model->reloadFileHistory();
    EXPECT_FALSE(model->hasLegacyBackups());
    EXPECT_EQ(recorder.count(AppModel::Field::fileHistory), 0);
}

} // namespace
} // namespace orrindel::testing
