// The main window's menus opened from the keyboard (a menu's letter with Alt, Alt and the arrow
// keys, or F10 and the arrow keys) and, to compare, with the pointer. From the keyboard the menu
// bar takes the focus while the menu is open; the items still follow, and act on, the part the user
// was in, and the focus goes back there when the menu closes.

#include "app/deleting/DeletionModel.h"
#include "app/editor/SecretDetail.h"
#include "app/main/DetailColumn.h"
#include "app/main/MainWindow.h"
#include "app/main/SecretList.h"
#include "app/selection/SelectionModel.h"
#include "app/shell/views/OrrindelCommands.h"
#include "app/shell/views/SystemClipboard.h"
#include "tests/app/shell/views/AppHarness.h"
#include "tests/app/support/FakeServices.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/WebSecretsWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace orrindel::testing {
namespace {

using Item = OrrindelCommands::Item;

enum class Opening { altAndLetter, altThenArrows, f10ThenArrows, pointer };

void PrintTo(Opening opening, std::ostream* out) {
    switch (opening) {
    case Opening::altAndLetter:
        *out << "AltAndLetter";
        return;
    case Opening::altThenArrows:
        *out << "AltThenArrows";
        return;
    case Opening::f10ThenArrows:
        *out << "F10ThenArrows";
        return;
    case Opening::pointer:
        *out << "Pointer";
        return;
    }
}

// Lets the window follow what just happened, the menus' deferred refresh included.
void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class KeyboardMenus : public ::testing::TestWithParam<Opening>, protected WebSecretsWindow {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openWindow()); }
    void TearDown() override { QApplication::clipboard()->clear(); }

    AppModel& model() { return h.app->model(); }
    QAction* item(Item which) { return commands->action(which); }
    void focus(QWidget* widget) {
        widget->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(eventually([&] { return widget->hasFocus(); }));
    }

    // Opens the menu the way the test's parameter names, from the widget that has the focus.
    void open(QMenu* menu) {
        ASSERT_TRUE(menu);
        // A user's keys come through the event loop, after what the window still has to do (a
        // field's own follow-up to the window's activation among it).
        settle();
        QAction* title = menu->menuAction();
        switch (GetParam()) {
        case Opening::altAndLetter: {
            const QKeyCombination letter = QKeySequence::mnemonic(menu->title())[0];
            pressKey(letter.key(), Qt::AltModifier);
            break;
        }
        case Opening::altThenArrows:
            pressKey(Qt::Key_Alt);
            ASSERT_TRUE(eventually([&] { return menuBar()->hasFocus(); }));
            for (int step = 0; step < menuBar()->actions().size(); ++step) {
                if (menuBar()->activeAction() == title)
                    break;
                pressKey(Qt::Key_Right);
            }
            ASSERT_EQ(menuBar()->activeAction(), title) << "the arrows never reached the menu";
            pressKey(Qt::Key_Down);
            break;
        case Opening::f10ThenArrows: {
            // F10 opens the first menu; Right goes on to the next one, opened.
            pressKey(Qt::Key_F10);
            QMenu* first = menuBar()->actions().constFirst()->menu();
            ASSERT_TRUE(eventually([&] { return first->isVisible(); })) << "F10 opened no menu";
            for (int step = 0; step < menuBar()->actions().size(); ++step) {
                if (menuBar()->activeAction() == title)
                    break;
                pressKey(Qt::Key_Right);
            }
            ASSERT_EQ(menuBar()->activeAction(), title) << "the arrows never reached the menu";
            break;
        }
        case Opening::pointer:
            QTest::mouseClick(menuBar(), Qt::LeftButton, {},
                              menuBar()->actionGeometry(title).center());
            break;
        }
        ASSERT_TRUE(eventually([&] { return menu->isVisible(); }));
        if (GetParam() != Opening::pointer) {
            ASSERT_TRUE(eventually([&] {
                QWidget* focused = QApplication::focusWidget();
                return focused == menuBar() || focused == menu;
            })) << "the menus did not take the focus, as they do from the keyboard";
        }
        settle();
    }
    // Chooses the item in the open menu: the arrow keys and Return, or a click.
    void choose(QMenu* menu, Item which) {
        QAction* target = item(which);
        if (GetParam() == Opening::pointer) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(target).center());
        } else {
            for (int step = 0; step < menu->actions().size(); ++step) {
                if (menu->activeAction() == target)
                    break;
                pressKey(Qt::Key_Down);
            }
            ASSERT_EQ(menu->activeAction(), target)
                << "the arrows never reached " << target->text().toStdString();
            pressKey(Qt::Key_Return);
        }
        ASSERT_TRUE(eventually([&] { return !menu->isVisible(); }));
    }
    // Closes the open menu with Escape, and leaves the menu bar too.
    void close(QMenu* menu) {
        pressKey(Qt::Key_Escape);
        ASSERT_TRUE(eventually([&] { return !menu->isVisible(); }));
        if (menuBar()->hasFocus())
            pressKey(Qt::Key_Escape);
    }
};

// Opened a second time, the menu itself may hold the focus rather than the menu bar.
TEST_P(KeyboardMenus, DeleteFollowsTheFocusedListAndAsksToDeleteItsSelection) {
    focus(list);
    model().selection().setSelectedSecretIDs({"web/TOKEN"});
    QMenu* secrets = menu("&Secrets");
    ASSERT_NO_FATAL_FAILURE(open(secrets));
    EXPECT_TRUE(item(Item::deleteSecret)->isEnabled());
    ASSERT_NO_FATAL_FAILURE(close(secrets));
    EXPECT_TRUE(eventually([&] { return list->hasFocus(); })) << "the focus did not come back";
    EXPECT_FALSE(model().deletionArea().pendingDelete());

    ASSERT_NO_FATAL_FAILURE(open(secrets));
    ASSERT_TRUE(item(Item::deleteSecret)->isEnabled());
    ASSERT_NO_FATAL_FAILURE(choose(secrets, Item::deleteSecret));
    ASSERT_TRUE(eventually([&] { return model().deletionArea().pendingDelete().has_value(); }));
    ASSERT_EQ(model().deletionArea().pendingDelete()->size(), 1u);
    EXPECT_EQ(model().deletionArea().pendingDelete()->front().name, "TOKEN");
}

TEST_P(KeyboardMenus, EditItemsFollowTheSearchFieldAndCopyItsSelectedText) {
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QLineEdit* search = main->searchField();
    focus(search);
    QTest::keyClicks(search, "TOKEN");
    search->setSelection(0, 3);
    QMenu* edit = menu("&Edit");
    ASSERT_NO_FATAL_FAILURE(open(edit));
    for (Item which : {Item::cut, Item::copy, Item::paste, Item::selectAll})
        EXPECT_TRUE(item(which)->isEnabled()) << item(which)->text().toStdString();
    ASSERT_NO_FATAL_FAILURE(choose(edit, Item::copy));
    EXPECT_TRUE(eventually([] { return QApplication::clipboard()->text() == "TOK"; }))
        << QApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(eventually([&] { return search->hasFocus(); }));
    EXPECT_EQ(search->text(), "TOKEN");
    EXPECT_EQ(search->selectedText(), "TOK");
}

TEST_P(KeyboardMenus, CopyFollowsTheFocusedListAndCopiesTheSelectedNames) {
    focus(list);
    model().selection().setSelectedSecretIDs({"web/API_KEY", "web/TOKEN"});
    QMenu* edit = menu("&Edit");
    ASSERT_NO_FATAL_FAILURE(open(edit));
    for (Item which : {Item::copy, Item::selectAll})
        EXPECT_TRUE(item(which)->isEnabled()) << item(which)->text().toStdString();
    for (Item which : {Item::cut, Item::paste})
        EXPECT_FALSE(item(which)->isEnabled()) << item(which)->text().toStdString();
    ASSERT_NO_FATAL_FAILURE(choose(edit, Item::copy));
    EXPECT_TRUE(eventually([] { return QApplication::clipboard()->text() == "API_KEY\nTOKEN"; }))
        << QApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(eventually([&] { return list->hasFocus(); }));
}

TEST_P(KeyboardMenus, SelectAllFollowsTheFocusedListAndSelectsEveryRow) {
    focus(list);
    model().selection().setSelectedSecretIDs({"web/TOKEN"});
    QMenu* edit = menu("&Edit");
    ASSERT_NO_FATAL_FAILURE(open(edit));
    ASSERT_TRUE(item(Item::selectAll)->isEnabled());
    ASSERT_NO_FATAL_FAILURE(choose(edit, Item::selectAll));
    EXPECT_TRUE(eventually([&] { return list->selectionModel()->selectedRows().size() == 2; }));
    EXPECT_EQ(model().selection().selectedSecretIDs(),
              (std::set<std::string>{"web/API_KEY", "web/TOKEN"}));
    EXPECT_TRUE(eventually([&] { return list->hasFocus(); }));
}

TEST_P(KeyboardMenus, TheEditorsItemsFollowTheWindowAndReveal) {
    focus(list);
    model().selection().setSelectedSecretIDs({"web/TOKEN"});
    SecretDetail* pane = nullptr;
    ASSERT_TRUE(eventually([&] { return (pane = main->detail()->findChild<SecretDetail*>()); }));
    QMenu* secrets = menu("&Secrets");
    ASSERT_NO_FATAL_FAILURE(open(secrets));
    EXPECT_TRUE(item(Item::editSecret)->isEnabled());
    ASSERT_TRUE(item(Item::reveal)->isEnabled());
    ASSERT_NO_FATAL_FAILURE(choose(secrets, Item::reveal));
    ASSERT_TRUE(eventually([&] { return pane->isRevealed(); }));
    focus(list);
    ASSERT_NO_FATAL_FAILURE(open(secrets));
    EXPECT_EQ(item(Item::reveal)->text(), "Hide");
    EXPECT_TRUE(item(Item::reveal)->isEnabled());
    ASSERT_NO_FATAL_FAILURE(close(secrets));
}

INSTANTIATE_TEST_SUITE_P(, KeyboardMenus,
                         ::testing::Values(Opening::altAndLetter, Opening::altThenArrows,
                                           Opening::f10ThenArrows, Opening::pointer),
                         [](const auto& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

// Menus opened from the keyboard only (a menu opened with the pointer leaves the keyboard where it
// was).
using MenusOpenedByKeys = KeyboardMenus;

// From the keyboard, Right and Left go from menu to menu with the focus in the menus all along:
// the list behind them taking the focus at each move is what a screen reader then hears, instead
// of the menu. Chosen, an item gives the focus back to the list.
TEST_P(MenusOpenedByKeys, MovingBetweenMenusLeavesTheFocusInTheMenus) {
    focus(list);
    model().selection().setSelectedSecretIDs({"web/API_KEY"});
    QMenu* file = menu("&File");
    ASSERT_NO_FATAL_FAILURE(open(file));
    // Every widget the window hands the focus to, also for a moment and with no reason given
    // (which Qt tells a screen reader, but not the application's focus signals).
    std::vector<QObject*> focused;
    const auto watch = QObject::connect(window->windowHandle(), &QWindow::focusObjectChanged,
                                        [&](QObject* now) { focused.push_back(now); });
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}) {
        pressKey(key);
        settle();
    }
    QObject::disconnect(watch);
    QMenu* edit = menu("&Edit");
    ASSERT_EQ(menuBar()->activeAction(), edit->menuAction());
    ASSERT_TRUE(edit->isVisible());
    for (QObject* now : focused)
        EXPECT_TRUE(now == menuBar() || qobject_cast<QMenu*>(now))
            << "the focus went to " << (now ? now->metaObject()->className() : "nothing")
            << " while the menus were open";
    ASSERT_NO_FATAL_FAILURE(choose(edit, Item::copy));
    EXPECT_TRUE(eventually([&] { return list->hasFocus(); }));
    EXPECT_TRUE(eventually([] { return QApplication::clipboard()->text() == "API_KEY"; }))
        << QApplication::clipboard()->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(, MenusOpenedByKeys,
                         ::testing::Values(Opening::altAndLetter, Opening::altThenArrows,
                                           Opening::f10ThenArrows),
                         [](const auto& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

} // namespace
} // namespace orrindel::testing
