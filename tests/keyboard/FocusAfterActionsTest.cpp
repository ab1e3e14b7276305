#include "app/deleting/DeletionModel.h"
#include "app/editor/SecretDetail.h"
#include "app/loading/LibraryModel.h"
#include "app/main/DetailColumn.h"
#include "app/main/MainWindow.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/main/SecretList.h"
#include "app/selection/SelectionModel.h"
#include "kit/ReturnPressesButton.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/MainWindowOnDisplay.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

std::string describe(const QWidget* widget) {
    if (!widget)
        return "nothing";
    return std::string(widget->metaObject()->className()) + " \"" +
           widget->accessibleName().toStdString() + "\"";
}

// The main window on the X display, driven by keys.
class FocusAfterActions : public MainWindowOnDisplay {
  protected:
    void open() {
        setupDoneBefore();
        loadedModel();
        showMainWindow();
    }

    kit::ReturnPressesButton returnKey;
};

TEST_F(FocusAfterActions, RestoreInRecentlyDeletedLeavesTheFocusInTheList) {
    for (const char* name : {"API_KEY", "TOKEN"})
        addSecret("my-app", name);
    open();
    for (const char* name : {"API_KEY", "TOKEN"})
        model->deletionArea().deleteSecret(summary(std::string("my-app/") + name));
    model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
    settle();
    RecentlyDeletedView* trash = window->recentlyDeleted();
    ASSERT_TRUE(trash);
    for (int remaining = 2; remaining > 0; --remaining) {
        trash->select(model->deletionArea().trashRows().front().id);
        settle();
        QPushButton* restore = trash->findChild<QPushButton*>();
        ASSERT_TRUE(restore && restore->text() == "Restore");
        ASSERT_TRUE(restore->isEnabled());
        restore->setFocus(Qt::TabFocusReason);
        pressKey(Qt::Key_Return);
        settle();
        ASSERT_EQ(model->library().trashEntries().size(), static_cast<std::size_t>(remaining - 1));
        QWidget* focused = QApplication::focusWidget();
        if (remaining > 1) {
            EXPECT_EQ(focused, trash->list()) << "the focus is on " << describe(focused);
        } else {
            // Nothing left to list: the sidebar, where Recently Deleted is chosen.
            EXPECT_EQ(focused, window->sidebar()->list())
                << "the focus is on " << describe(focused);
        }
    }
}

TEST_F(FocusAfterActions, EditMovesTheFocusIntoTheEditorsNameField) {
    addSecret("my-app", "API_KEY");
    open();
    model->selection().setSidebarSelection(SidebarItem::project("my-app"));
    model->selection().setSelectedSecretIDs({"my-app/API_KEY"});
    settle();
    window->secretList()->list()->setFocus(Qt::TabFocusReason);
    auto* pane = qobject_cast<SecretDetail*>(window->detail()->pane());
    ASSERT_TRUE(pane);
    pressKey(Qt::Key_E, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(pane->isEditing());
    EXPECT_EQ(QApplication::focusWidget(), pane->nameField())
        << "the focus is on " << describe(QApplication::focusWidget());

    // The toolbar's Edit, pressed from the keyboard, does the same.
    pane->cancelEditing();
    settle();
    pane->editButton()->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Return);
    settle();
    ASSERT_TRUE(pane->isEditing());
    EXPECT_EQ(QApplication::focusWidget(), pane->nameField())
        << "the focus is on " << describe(QApplication::focusWidget());
}

TEST_F(FocusAfterActions, HomeAndEndInTheSidebarGoToTheFirstAndLastItem) {
    addSecret("my-app", "API_KEY", {"prod"});
    addSecret("website", "TOKEN");
    open();
    model->selection().setSidebarSelection(SidebarItem::project("website"));
    settle();
    QListView* sidebar = window->sidebar()->list();
    sidebar->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Home);
    settle();
    EXPECT_EQ(model->selection().sidebarSelection(), std::optional(SidebarItem::project("shared")));
    EXPECT_EQ(sidebar->selectionModel()->selectedIndexes().size(), 1) << "no row is highlighted";
    EXPECT_EQ(sidebar->currentIndex().data().toString(), "shared");

    pressKey(Qt::Key_End);
    settle();
    EXPECT_EQ(model->selection().sidebarSelection(), std::optional(SidebarItem::recentlyDeleted()));
    EXPECT_EQ(sidebar->selectionModel()->selectedIndexes().size(), 1);

    // Up from the first tag skips the heading above it.
    model->selection().setSidebarSelection(SidebarItem::tag("prod"));
    settle();
    pressKey(Qt::Key_Up);
    settle();
    EXPECT_EQ(model->selection().sidebarSelection(),
              std::optional(SidebarItem::project("website")));
    EXPECT_EQ(sidebar->selectionModel()->selectedIndexes().size(), 1);
}

} // namespace
} // namespace orrindel::testing
