// Secrets ▸ Delete… (Ctrl+Backspace) in the application's own main window: offered while the
// secret list has the focus and its selection can be deleted, and only then.

#include "app/deleting/DeletionModel.h"
#include "app/main/MainWindow.h"
#include "app/main/SecretList.h"
#include "app/selection/SelectionModel.h"
#include "app/shell/views/OrrindelCommands.h"
#include "tests/app/shell/views/AppHarness.h"
#include "tests/keyboard/Keys.h"

#include <QAction>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

using Item = OrrindelCommands::Item;

class DeleteCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        h.store->addSecret({"web", "TOKEN", {'s', '3'}, {}});
        main = h.startToActiveMainWindow();
        ASSERT_TRUE(main);
        auto* commands = main->findChild<OrrindelCommands*>();
        ASSERT_TRUE(commands);
        remove = commands->action(Item::deleteSecret);
        ASSERT_TRUE(remove);
        model().selection().setSidebarSelection(SidebarItem::project("web"));
        list = main->findChild<MainWindow*>()->secretList()->list();
        list->setFocus();
        ASSERT_TRUE(eventually([&] { return list->hasFocus(); }));
    }

    AppModel& model() { return h.app->model(); }
    // What the menu offers once the window has followed the model.
    bool offered() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return remove->isEnabled();
    }
    void pressDelete() {
        pressKey(Qt::Key_Backspace, Qt::ControlModifier);
        QApplication::processEvents();
    }

    AppHarness h;
    QWidget* main = nullptr;
    QAction* remove = nullptr;
    QListView* list = nullptr;
};

TEST_F(DeleteCommand, IsOfferedOnlyForASelectionThatCanBeDeleted) {
    model().selection().setSelectedSecretIDs({});
    EXPECT_FALSE(offered()) << "nothing is selected";
    pressDelete();
    EXPECT_FALSE(model().deletionArea().pendingDelete());

    model().selection().setSelectedSecretIDs({"web/TOKEN"});
    EXPECT_TRUE(eventually([&] { return remove->isEnabled(); }));

    // The editor holds unsaved changes: the secret can't go until they are saved or reverted.
    model().selection().setDetailHasUnsavedChanges(true);
    EXPECT_FALSE(offered());
    pressDelete();
    EXPECT_FALSE(model().deletionArea().pendingDelete());

    model().selection().setDetailHasUnsavedChanges(false);
    ASSERT_TRUE(eventually([&] { return remove->isEnabled(); }));
    pressDelete();
    ASSERT_TRUE(model().deletionArea().pendingDelete());
    EXPECT_EQ(model().deletionArea().pendingDelete()->front().name, "TOKEN");
}

} // namespace
} // namespace orrindel::testing
