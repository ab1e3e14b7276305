// The Edit menu of the application's main window on the display: Undo and Redo of the window's
// undo stack, and Cut, Copy, Paste and Select All for the focused text field, each through the
// field's own function (a revealed secret value reaches the clipboard concealed), while the keys
// stay the focused widget's own.

#include "app/editing/EditingModel.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/editor/SecretDetail.h"
#include "app/main/DetailColumn.h"
#include "app/main/MainWindow.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/SecretList.h"
#include "app/main/WindowUndo.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/shell/views/OrrindelCommands.h"
#include "app/shell/views/SystemClipboard.h"
#include "tests/app/shell/views/AppHarness.h"
#include "tests/app/support/FakeServices.h"
#include "tests/keyboard/Keys.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace orrindel::testing {
namespace {

using Item = OrrindelCommands::Item;

// A step of the window's undo stack that counts how often it is redone.
class CountedStep : public QUndoCommand {
  public:
    explicit CountedStep(int& redone) : QUndoCommand(QStringLiteral("Step")), redone_(redone) {}
    void undo() override {}
    void redo() override { ++redone_; }

  private:
    int& redone_;
};

class EditMenu : public ::testing::Test {
  protected:
    void SetUp() override {
        h.store->addSecret({"web", "API_KEY", {'k', '1'}, {}});
        h.store->addSecret({"web", "TOKEN", {'s', '3', 'c', 'r', 'e', 't'}, {}});
        h.store->createProject("empty");
        QWidget* shown = h.startToActiveMainWindow();
        ASSERT_TRUE(shown);
        main = shown->findChild<MainWindow*>();
        commands = shown->findChild<OrrindelCommands*>();
        ASSERT_TRUE(main && commands);
        h.app->model().selection().setSidebarSelection(SidebarItem::project("web"));
    }
    void TearDown() override { QApplication::clipboard()->clear(); }

    QAction* item(Item which) { return commands->action(which); }
    // What the menu offers as it opens.
    bool offered(Item which) {
        QApplication::processEvents();
        commands->refresh();
        return item(which)->isEnabled();
    }
    // Chooses the item as from the open menu, once the menu has shown what it offers.
    void choose(Item which) {
        ASSERT_TRUE(offered(which)) << item(which)->text().toStdString();
        item(which)->trigger();
        QApplication::processEvents();
    }
    void focus(QWidget* widget) {
        widget->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(eventually([&] { return widget->hasFocus(); }));
    }
    QString clipboardFormat(const char* format) {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data ? QString::fromUtf8(data->data(QString::fromLatin1(format))) : QString();
    }

    AppHarness h{true,
                 {.authenticator = std::make_shared<fakes::FakeAuthenticator>(),
                  .clipboard = std::make_shared<SystemClipboard>(),
                  .ownQuit = false}};
    MainWindow* main = nullptr;
    OrrindelCommands* commands = nullptr;
};

TEST_F(EditMenu, HoldsUndoRedoAndTheFieldCommandsWithTheirStandardKeys) {
    QMenu* edit = nullptr;
    for (QAction* menu : commands->menuBar()->actions())
        if (menu->text() == "&Edit")
            edit = menu->menu();
    ASSERT_NE(edit, nullptr);
    QStringList titles;
    for (QAction* action : edit->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All"}));
    const std::pair<Item, QKeySequence::StandardKey> keys[] = {
        {Item::undo, QKeySequence::Undo},   {Item::redo, QKeySequence::Redo},
        {Item::cut, QKeySequence::Cut},     {Item::copy, QKeySequence::Copy},
        {Item::paste, QKeySequence::Paste}, {Item::selectAll, QKeySequence::SelectAll}};
    for (const auto& [which, key] : keys)
        EXPECT_EQ(item(which)->shortcut(), QKeySequence::keyBindings(key).front())
            << item(which)->text().toStdString();
}

TEST_F(EditMenu, CutPasteAndSelectAllActOnTheFocusedField) {
    QLineEdit* search = main->searchField();
    focus(search);
    QTest::keyClicks(search, "web");
    for (Item which : {Item::cut, Item::copy})
        EXPECT_FALSE(offered(which)) << "nothing is selected";
    choose(Item::selectAll);
    EXPECT_EQ(search->selectedText(), "web");
    choose(Item::cut);
    EXPECT_EQ(search->text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "web");
    EXPECT_EQ(clipboardFormat(SystemClipboard::passwordManagerHint), "")
        << "a field's own text is no secret";
    EXPECT_FALSE(offered(Item::selectAll)) << "an empty field";
    choose(Item::paste);
    EXPECT_EQ(search->text(), "web");

    // Away from a text field the items offer nothing.
    focus(main->sidebar()->list());
    for (Item which : {Item::cut, Item::copy, Item::paste, Item::selectAll})
        EXPECT_FALSE(offered(which)) << item(which)->text().toStdString();
}

TEST_F(EditMenu, ARevealedValueIsCopiedConcealedFromTheMenuAndTheKey) {
    main->secretList()->list()->setFocus();
    h.app->model().selection().setSelectedSecretIDs({"web/TOKEN"});
    SecretDetail* pane = nullptr;
    ASSERT_TRUE(eventually([&] { return (pane = main->detail()->findChild<SecretDetail*>()); }));
    pane->revealButton()->click();
    ASSERT_TRUE(eventually([&] { return pane->isRevealed(); }));
    ConcealedTextEdit* value = pane->revealedView();
    focus(value);
    value->selectAll();

    QSignalSpy chosen(item(Item::copy), &QAction::triggered);
    for (bool fromMenu : {true, false}) {
        QApplication::clipboard()->clear();
        if (fromMenu)
            choose(Item::copy);
        else
            pressKey(Qt::Key_C, Qt::ControlModifier);
        ASSERT_TRUE(eventually([] { return QApplication::clipboard()->text() == "s3cret"; }))
            << (fromMenu ? "Edit > Copy" : "Ctrl+C");
        EXPECT_EQ(clipboardFormat(SystemClipboard::passwordManagerHint), "secret")
            << (fromMenu ? "Edit > Copy" : "Ctrl+C") << " copied the value in the clear";
    }
    EXPECT_EQ(chosen.count(), 1) << "Ctrl+C is the field's own key, not the menu's";
    EXPECT_FALSE(offered(Item::cut)) << "a revealed value is only read";
    EXPECT_FALSE(offered(Item::paste));
}

// In the secret list, Copy is the list's own, as Ctrl+C there: the selected names in list order,
// one a line, offered while some are selected and the editor holds no unsaved input, also while
// changes are paused. One copied name is marked as just copied.
TEST_F(EditMenu, CopyInTheListCopiesTheSelectedNamesAsCtrlCDoes) {
    AppModel& model = h.app->model();
    model.editingArea().setSort({SecretSort::Key::name, false}, "web");
    QListView* list = main->secretList()->list();
    focus(list);
    struct Case {
        const char* state;
        std::set<std::string> selected;
        bool unsaved;
        bool paused;
        std::optional<QString> copied;
    };
    const Case cases[] = {
        {"nothing selected", {}, false, false, std::nullopt},
        {"unsaved input", {"web/TOKEN"}, true, false, std::nullopt},
        {"two selected", {"web/API_KEY", "web/TOKEN"}, false, false, "TOKEN\nAPI_KEY"},
        {"changes paused", {"web/API_KEY"}, false, true, "API_KEY"},
    };
    for (const Case& c : cases) {
        model.selection().setSelectedSecretIDs(c.selected);
        model.selection().setDetailHasUnsavedChanges(c.unsaved);
        model.onboardingArea().setAwaitingSync(c.paused);
        ASSERT_TRUE(eventually([&] { return list->hasFocus(); })) << c.state;
        for (bool fromMenu : {true, false}) {
            const char* route = fromMenu ? "Edit > Copy" : "Ctrl+C";
            QApplication::clipboard()->setText(QStringLiteral("before"));
            model.editingArea().setCopiedNameID(std::nullopt);
            if (fromMenu) {
                EXPECT_EQ(offered(Item::copy), c.copied.has_value()) << c.state;
                item(Item::copy)->trigger();
            } else {
                pressKey(Qt::Key_C, Qt::ControlModifier);
            }
            EXPECT_TRUE(eventually([&] {
                return QApplication::clipboard()->text() == c.copied.value_or("before");
            })) << c.state
                << ", " << route << ": " << QApplication::clipboard()->text().toStdString();
            const bool one = c.copied && c.selected.size() == 1;
            EXPECT_EQ(model.editingArea().copiedNameID(),
                      one ? std::optional(*c.selected.begin()) : std::nullopt)
                << c.state << ", " << route;
        }
    }
}

// In the secret list, Select All is the list's own, as Ctrl+A there: every listed row, offered
// while rows are listed, also with others selected or changes paused.
TEST_F(EditMenu, SelectAllInTheListSelectsEveryRowAsCtrlADoes) {
    AppModel& model = h.app->model();
    QListView* list = main->secretList()->list();
    ASSERT_TRUE(eventually([&] { return list->model()->rowCount() == 2; }));
    focus(list);
    const std::set<std::string> every{"web/API_KEY", "web/TOKEN"};
    struct Case {
        const char* state;
        std::set<std::string> selected;
        bool paused;
    };
    const Case cases[] = {
        {"nothing selected", {}, false},
        {"one selected", {"web/TOKEN"}, false},
        {"changes paused", {"web/API_KEY"}, true},
    };
    for (const Case& c : cases) {
        model.onboardingArea().setAwaitingSync(c.paused);
        for (bool fromMenu : {true, false}) {
            const char* route = fromMenu ? "Edit > Select All" : "Ctrl+A";
            model.selection().setSelectedSecretIDs(c.selected);
            ASSERT_TRUE(eventually([&] { return list->hasFocus(); })) << c.state;
            if (fromMenu)
                choose(Item::selectAll);
            else
                pressKey(Qt::Key_A, Qt::ControlModifier);
            EXPECT_TRUE(eventually([&] {
                return list->selectionModel()->selectedRows().size() == 2 &&
                       model.selection().selectedSecretIDs() == every;
            })) << c.state
                << ", " << route;
        }
    }
    model.onboardingArea().setAwaitingSync(false);

    // A project with no secrets lists no rows to select.
    model.selection().setSidebarSelection(SidebarItem::project("empty"));
    ASSERT_TRUE(eventually([&] { return list->model()->rowCount() == 0; }));
    EXPECT_FALSE(offered(Item::selectAll));
}

// With nothing in the window focused, the list's items are off: the widget the focus was in
// before stands in for it only while a menu opened from the keyboard holds the focus.
TEST_F(EditMenu, WithNothingFocusedTheListsItemsAreOff) {
    QListView* list = main->secretList()->list();
    ASSERT_TRUE(eventually([&] { return list->model()->rowCount() == 2; }));
    focus(list);
    h.app->model().selection().setSelectedSecretIDs({"web/API_KEY", "web/TOKEN"});
    for (Item which : {Item::copy, Item::selectAll, Item::deleteSecret})
        ASSERT_TRUE(offered(which)) << item(which)->text().toStdString();
    list->clearFocus();
    ASSERT_TRUE(eventually([&] { return !list->window()->focusWidget(); }));
    ASSERT_TRUE(list->window()->isActiveWindow());
    for (Item which : {Item::copy, Item::selectAll, Item::deleteSecret})
        EXPECT_FALSE(offered(which)) << item(which)->text().toStdString();
}

TEST_F(EditMenu, TheKeysStayTheFocusedWidgetsOwn) {
    // Select All in the secret list selects its rows.
    QListView* list = main->secretList()->list();
    focus(list);
    pressKey(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(eventually([&] { return list->selectionModel()->selectedRows().size() == 2; }));

    // Undo and Redo in a field are the field's, not the window's.
    int redone = 0;
    QUndoStack* stack = main->undo()->stack();
    stack->push(new CountedStep(redone));
    stack->undo();
    QLineEdit* search = main->searchField();
    focus(search);
    QTest::keyClicks(search, "ab");
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(search->text(), "ab");
    const QKeyCombination redoKey = QKeySequence::keyBindings(QKeySequence::Redo).front()[0];
    pressKey(redoKey.key(), redoKey.keyboardModifiers());
    EXPECT_EQ(search->text(), "ab");
    EXPECT_EQ(redone, 1) << "the field's Redo reached the window's stack";
}

TEST_F(EditMenu, RedoRedoesWhatTheWindowsStackUndid) {
    int redone = 0;
    QUndoStack* stack = main->undo()->stack();
    stack->push(new CountedStep(redone));
    ASSERT_EQ(redone, 1);
    EXPECT_FALSE(offered(Item::redo));
    stack->undo();
    ASSERT_TRUE(offered(Item::redo));
    EXPECT_EQ(item(Item::redo)->text(), "Redo Step");
    focus(main->secretList()->list());
    const QKeyCombination redoKey = QKeySequence::keyBindings(QKeySequence::Redo).front()[0];
    pressKey(redoKey.key(), redoKey.keyboardModifiers());
    EXPECT_EQ(redone, 2);
    EXPECT_FALSE(offered(Item::redo));
}

} // namespace
} // namespace orrindel::testing
