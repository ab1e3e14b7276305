// The sidebar on the display: its "New Project" button follows every gate of the sheet it opens,
// also a review of changes to the user's files that the settings window holds; Recently Deleted
// stands apart from the rows above it.

#include "app/filechanges/FileChangesModel.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/SidebarListModel.h"
#include "app/sheets/SheetsModel.h"
#include "core/files/FileEdit.h"
#include "kit/SidebarFooter.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/MainWindowOnDisplay.h"

#include <QImage>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace orrindel::testing {
namespace {

class Sidebar : public MainWindowOnDisplay {};

TEST_F(Sidebar, NewProjectWaitsWhileSettingsReviewsTheUndoOfAFileChange) {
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

// Whether a pixel row between `top` and `bottom` of the image is one line of a single colour
// across `left`..`right`, other than the colour beside it.
bool hasHairline(const QImage& image, int top, int bottom, int left, int right) {
    for (int y = std::max(top, 0); y <= std::min(bottom, image.height() - 1); ++y) {
        const QRgb line = image.pixel(left, y);
        if (line == image.pixel(2, y))
            continue;
        bool even = true;
        for (int x = left; x <= right && even; ++x)
            even = image.pixel(x, y) == line;
        if (even)
            return true;
    }
    return false;
}

TEST_F(Sidebar, RecentlyDeletedStandsApartFromTheTagsAbove) {
    setupDoneBefore();
    store->createProject("web");
    addSecret("web", "TOKEN", {"prod"});
    loadedModel();
    MainWindow& shown = showMainWindow();
    QListView* list = shown.sidebar()->list();
    QModelIndex lastTag, deleted;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const auto kind =
            static_cast<SidebarListModel::RowKind>(index.data(SidebarListModel::kindRole).toInt());
        if (kind == SidebarListModel::RowKind::tag)
            lastTag = index;
        if (kind == SidebarListModel::RowKind::recentlyDeleted)
            deleted = index;
    }
    ASSERT_TRUE(lastTag.isValid());
    ASSERT_TRUE(deleted.isValid());
    const QRect above = list->visualRect(lastTag);
    const QRect below = list->visualRect(deleted);
    ASSERT_GE(below.top(), above.bottom());
    const QImage shot = list->viewport()->grab().toImage().scaled(list->viewport()->size());
    // A hairline across the sidebar between the tag and Recently Deleted's name.
    EXPECT_TRUE(hasHairline(shot, above.bottom() + 1, below.center().y() - 8, 24,
                            list->viewport()->width() - 24))
        << "Recently Deleted reads as one more tag";
}

} // namespace
} // namespace orrindel::testing
