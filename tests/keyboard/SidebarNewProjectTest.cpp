// The sidebar's "New Project" button follows every gate of the sheet it opens, also a review of
// changes to the user's files that the settings window holds.

#include "app/filechanges/FileChangesModel.h"
#include "app/main/ProjectSidebar.h"
#include "app/sheets/SheetsModel.h"
#include "core/files/FileEdit.h"
#include "kit/SidebarFooter.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/MainWindowOnDisplay.h"

#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace orrindel::testing {
namespace {

class SidebarNewProject : public MainWindowOnDisplay {};

TEST_F(SidebarNewProject, WaitsWhileSettingsReviewsTheUndoOfAFileChange) {
    setupDoneBefore();
    store->createProject("web");
    loadedModel();
    // A change of a file of the user's, made through the File History.
    std::filesystem::create_directories(home());
    const auto notes = home() / "notes";
    std::ofstream(notes) << "before\n";
    auto plan = FileEdit::plan(notes, "Test change", std::nullopt,
                               [](const std::optional<Bytes>&) { return toBytes("after\n"); });
    const auto entry = *FileEdit::apply(plan, model->history()).entry;
    model->fileChangesArea().reloadFileHistory();

    MainWindow& shown = showMainWindow();
    QAbstractButton* button = shown.sidebar()->newProjectButton();
    ASSERT_TRUE(button->isEnabled());

    // Settings ▸ File Changes ▸ Undo: its review waits in the settings window.
    model->fileChangesArea().undoFileChange(entry);
    ASSERT_TRUE(model->fileChangesArea().reviewsInSettings());
    ASSERT_FALSE(model->canShowNewProjectSheet());
    settle();
    EXPECT_FALSE(button->isEnabled()) << "the button looks as if it could open the sheet";
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    EXPECT_FALSE(model->sheets().showingNewProject());

    // The review ends: the button is back.
    model->fileChangesArea().skipPendingFileEdit();
    model->fileChangesArea().showFileEditSummary();
    model->fileChangesArea().setSettingsAlert(std::nullopt);
    ASSERT_TRUE(model->canShowNewProjectSheet());
    EXPECT_TRUE(eventually([&] { return button->isEnabled(); }));
}

} // namespace
} // namespace orrindel::testing
