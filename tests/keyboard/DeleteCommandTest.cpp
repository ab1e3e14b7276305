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

#include <functional>
#include <ostream>

namespace orrindel::testing {
namespace {

using Item = OrrindelCommands::Item;

// Checks that the delete command is enabled while the focused list's selection can be deleted, and
// that its key starts a deletion only then. A test changes the selection, the unsaved flag or a
// filter in the model, lets the window follow, then reads the action and presses the key; a
// started deletion shows as pendingDelete. SetUp stores a secret before the application starts and
// ends with the list focused. A derived fixture adds two tagged secrets to try a search and a tag
// filter.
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
        // Five rounds of up to about 10 ms let updates that cause further updates arrive. This
        // suits checks that the command stays off, where there is no change to wait for.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return remove->isEnabled();
    }
    // Sends the key instead of triggering the action, so the test also covers the shortcut while
    // the action is disabled.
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

    // The selection isn't set again: clearing the flag alone must bring the command back.
    model().selection().setDetailHasUnsavedChanges(false);
    ASSERT_TRUE(eventually([&] { return remove->isEnabled(); }));
    pressDelete();
    ASSERT_TRUE(model().deletionArea().pendingDelete());
    EXPECT_EQ(model().deletionArea().pendingDelete()->front().name, "TOKEN");
}

// A search or the list's tag filter that hides the selected secret takes Delete… away; showing it
// again brings it back.
struct Hiding {
    // Becomes part of the test's name, so it may hold no spaces or punctuation.
    const char* name;
    std::function<void(SelectionModel&)> hide;
    std::function<void(SelectionModel&)> show;
};

void PrintTo(const Hiding& hiding, std::ostream* out) {
    *out << hiding.name;
}

// DeleteCommand is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class DeleteCommandHidden : public DeleteCommand, public ::testing::WithParamInterface<Hiding> {
  protected:
    void SetUp() override {
        SecretMetadata one;
        one.tags = std::vector<std::string>{"one"};
        SecretMetadata two;
        two.tags = std::vector<std::string>{"two"};
        h.store->addSecret({"web", "A_KEY", {'a'}, one});
        h.store->addSecret({"web", "B_KEY", {'b'}, two});
        // Comes last because it starts the application. It also adds TOKEN, so web lists three
        // secrets: A_KEY tagged one, B_KEY tagged two, and TOKEN without a tag.
        DeleteCommand::SetUp();
    }
};

TEST_P(DeleteCommandHidden, IsOfferedOnlyWhileTheSelectedSecretIsListed) {
    model().selection().setSelectedSecretIDs({"web/A_KEY"});
    ASSERT_TRUE(eventually([&] { return remove->isEnabled(); }));

    GetParam().hide(model().selection());
    // Either filter leaves only B_KEY, so three rows become one.
    ASSERT_TRUE(eventually([&] { return list->model()->rowCount() == 1; }));
    // Puts the focus on the list again, so that the command is off because of the hidden secret
    // and not for lack of focus.
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return list->hasFocus(); }));
    // The model keeps the hidden secret selected, so a selection that isn't empty is not enough to
    // offer the command.
    EXPECT_EQ(model().selection().selectedSecretIDs(), std::set<std::string>{"web/A_KEY"});
    EXPECT_FALSE(offered()) << "the selected secret isn't listed";
    pressDelete();
    EXPECT_FALSE(model().deletionArea().pendingDelete());

    GetParam().show(model().selection());
    ASSERT_TRUE(eventually([&] { return list->model()->rowCount() == 3; }));
    ASSERT_TRUE(eventually([&] { return remove->isEnabled(); }));
    pressDelete();
    ASSERT_TRUE(model().deletionArea().pendingDelete());
    ASSERT_EQ(model().deletionArea().pendingDelete()->size(), 1u);
    EXPECT_EQ(model().deletionArea().pendingDelete()->front().name, "A_KEY");
}

// The second function of each pair undoes the first: an empty search and a tag filter of nullopt
// list all three secrets again.
INSTANTIATE_TEST_SUITE_P(
    , DeleteCommandHidden,
    ::testing::Values(Hiding{"Search", [](SelectionModel& s) { s.setSearch("B_KEY"); },
                             [](SelectionModel& s) { s.setSearch(""); }},
                      Hiding{"TagFilter", [](SelectionModel& s) { s.setTagFilter("two"); },
                             [](SelectionModel& s) { s.setTagFilter(std::nullopt); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orrindel::testing
