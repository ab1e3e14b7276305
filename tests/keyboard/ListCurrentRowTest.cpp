// The current row of the secret list and of Recently Deleted on the display: it follows the
// selection the model makes, a focused list shows it, and Space selects it (Ctrl+Space adds it).

#include "app/deleting/DeletionModel.h"
#include "app/editing/EditingModel.h"
#include "app/main/MainWindow.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/main/SecretList.h"
#include "app/main/TrashListModel.h"
#include "app/selection/SelectionModel.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/MainWindowOnDisplay.h"

#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

// The current row as the list draws it now.
QImage currentRowLook(QListView* list) {
    // repaint draws at once, without waiting for the event loop. The picture takes in the current
    // row's rectangle alone, so a change in another row can't make two pictures differ.
    list->viewport()->repaint();
    return list->viewport()->grab(list->visualRect(list->currentIndex())).toImage();
}

// The current row looks different while the list has the focus: the keyboard's place is shown.
void expectCurrentRowShownOnlyWhileFocused(QListView* list, QWidget* elsewhere) {
    // The caller gives the list the focus first. A failed ASSERT leaves only this helper, so the
    // calling test goes on after it.
    ASSERT_TRUE(list->hasFocus());
    ASSERT_TRUE(list->currentIndex().isValid()) << "no current row in the focused list";
    const QImage focused = currentRowLook(list);
    elsewhere->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return elsewhere->hasFocus(); }));
    EXPECT_NE(currentRowLook(list), focused) << "the focused list doesn't show its current row";
    // The focus goes back to the list, as the callers press Space right after and pressKey sends
    // it to the focused widget.
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return list->hasFocus(); }));
}

class ListCurrentRow : public MainWindowOnDisplay {
  protected:
    void SetUp() override {
        setupDoneBefore();
        // B_KEY is left out so that a test can add it later and have it land between two rows.
        for (const char* name : {"A_KEY", "C_KEY", "D_KEY"})
            addSecret("my-app", name);
        loadedModel();
        showMainWindow();
        model->selection().setSidebarSelection(SidebarItem::project("my-app"));
        settle();
        list = window->secretList()->list();
    }
    std::set<std::string> selected() const { return model->selection().selectedSecretIDs(); }
    // The row's text only, without the project that selected() has before the slash; empty when
    // there is no current row.
    std::string currentID() const {
        return list->currentIndex().data(Qt::DisplayRole).toString().toStdString();
    }

    QListView* list = nullptr;
};

TEST_F(ListCurrentRow, FollowsTheSecretTheModelSelectsSoDownGoesOnFromIt) {
    model->selection().setSelectedSecretIDs({"my-app/A_KEY"});
    settle();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return list->hasFocus(); }));

    // New Secret adds a secret and selects it.
    ASSERT_TRUE(model->editingArea().addSecret({"my-app", "B_KEY", toBytes("b"), {}}).done);
    settle();
    ASSERT_EQ(selected(), std::set<std::string>{"my-app/B_KEY"});
    EXPECT_EQ(currentID(), "B_KEY");
    // Down from B_KEY lands on C_KEY. Had the current row stayed on A_KEY, Down would select B_KEY
    // again and the check would fail.
    pressKey(Qt::Key_Down);
    EXPECT_EQ(selected(), std::set<std::string>{"my-app/C_KEY"});

    // Selected elsewhere (the sidebar, a move) with the list focused all along.
    model->selection().setSelectedSecretIDs({"my-app/A_KEY"});
    settle();
    // The current row was C_KEY after the last Down. Going on from there would give D_KEY; from
    // A_KEY it gives B_KEY.
    EXPECT_EQ(currentID(), "A_KEY");
    pressKey(Qt::Key_Down);
    EXPECT_EQ(selected(), std::set<std::string>{"my-app/B_KEY"});
}

TEST_F(ListCurrentRow, SpaceSelectsTheCurrentRowAndCtrlSpaceAddsIt) {
    model->selection().setSelectedSecretIDs({"my-app/A_KEY"});
    settle();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return list->hasFocus(); }));
    // Ctrl+Down moves the current row and leaves the selection.
    pressKey(Qt::Key_Down, Qt::ControlModifier);
    ASSERT_EQ(currentID(), "C_KEY");
    ASSERT_EQ(selected(), std::set<std::string>{"my-app/A_KEY"});
    expectCurrentRowShownOnlyWhileFocused(list, window->searchField());

    pressKey(Qt::Key_Space);
    EXPECT_EQ(selected(), std::set<std::string>{"my-app/C_KEY"});
    pressKey(Qt::Key_Space);
    EXPECT_EQ(selected(), std::set<std::string>{"my-app/C_KEY"}) << "Space never deselects";

    // From C_KEY to D_KEY; Space with Ctrl then adds D_KEY, where plain Space would leave it as
    // the only one selected.
    pressKey(Qt::Key_Down, Qt::ControlModifier);
    pressKey(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::set<std::string>{"my-app/C_KEY", "my-app/D_KEY"}));
}

TEST_F(ListCurrentRow, TabIntoAListWithNothingSelectedShowsItsCurrentRowAndSpaceSelectsIt) {
    model->selection().setSelectedSecretIDs({});
    settle();
    // The focus starts in the search field so that the list really gains it: setFocus on a widget
    // that has it already does nothing.
    window->searchField()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return window->searchField()->hasFocus(); }));
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return list->hasFocus(); }));
    expectCurrentRowShownOnlyWhileFocused(list, window->searchField());
    // The test doesn't fix which row becomes current with nothing selected; it reads the row and
    // expects Space to select that one.
    const std::string current = currentID();

    pressKey(Qt::Key_Space);
    EXPECT_EQ(selected(), std::set<std::string>{"my-app/" + current});
}

TEST_F(ListCurrentRow, RecentlyDeletedShowsItsCurrentRowAndSpaceSelectsIt) {
    for (const char* name : {"A_KEY", "C_KEY"})
        model->deletionArea().deleteSecret(summary(std::string("my-app/") + name));
    model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
    settle();
    RecentlyDeletedView* trash = window->recentlyDeleted();
    ASSERT_TRUE(trash);
    ASSERT_EQ(trash->rows()->rowCount(), 2);
    QListView* rows = trash->list();
    rows->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return rows->hasFocus(); }));
    expectCurrentRowShownOnlyWhileFocused(rows, window->searchField());
    // A current row is not yet a selection, so there is nothing to restore until Space is pressed.
    EXPECT_FALSE(trash->restoreButton()->isEnabled());

    pressKey(Qt::Key_Space);
    ASSERT_TRUE(trash->selectedRow());
    // The selection is known by its ID and the current row by its position, so the ID is turned
    // into a row to compare them.
    EXPECT_EQ(trash->rows()->rowOf(trash->selectedRow()->id), rows->currentIndex().row());
    EXPECT_TRUE(trash->restoreButton()->isEnabled());
}

} // namespace
} // namespace orrindel::testing
