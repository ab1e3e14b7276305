/*
 * Checks where the keyboard focus lands after an action removes, disables or covers the widget
 * that had it. The first group of tests opens the main window on a fixture's model and covers
 * Recently Deleted, the editor and the sidebar. The second starts the application through
 * AppHarness and runs a table of cases: each one acts from the focused secret list, then names the
 * widget that should have the focus. Most steps wait with eventually() or settle(), because focus
 * and window activation arrive through the event loop, and a key sent too early would reach the
 * wrong widget.
 */
#include "app/deleting/DeletionModel.h"
#include "app/editor/ProjectPicker.h"
#include "app/editor/SecretDetail.h"
#include "app/loading/LibraryModel.h"
#include "app/main/DetailColumn.h"
#include "app/main/MainWindow.h"
#include "app/main/NameSheet.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/main/SecretList.h"
#include "app/main/TrashListModel.h"
#include "app/main/UndoBanner.h"
#include "app/selection/SelectionModel.h"
#include "app/shell/views/AuthenticationDialog.h"
#include "app/shell/views/OrrindelCommands.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportModel.h"
#include "app/transfer/views/ExportSheet.h"
#include "app/transfer/views/ImportSheet.h"
#include "kit/ReturnPressesButton.h"
#include "kit/SidebarFooter.h"
#include "tests/app/shell/views/AppHarness.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/MainWindowOnDisplay.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>

namespace orrindel::testing {
namespace {

// Gives failure messages a class and accessible name in place of a pointer. Null is accepted,
// because there may be no focus widget at all.
std::string describe(const QWidget* widget) {
    if (!widget)
        return "nothing";
    return std::string(widget->metaObject()->className()) + " \"" +
           widget->accessibleName().toStdString() + "\"";
}

// The main window on the X display, driven by keys.
class FocusAfterActions : public MainWindowOnDisplay {
  protected:
    // Tests add their secrets before calling this, so that they are in the store when the model is
    // loaded.
    void open() {
        setupDoneBefore();
        loadedModel();
        showMainWindow();
    }

    kit::ReturnPressesButton returnKey;
};

// Restores two secrets one after the other. The first restore leaves a row behind and the second
// empties the list, and the focus has a different place to go in each case.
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
    // Counts the rows listed before each restore: the pass with 2 leaves 1 and expects the list,
    // the pass with 1 leaves 0 and expects the sidebar.
    for (int remaining = 2; remaining > 0; --remaining) {
        trash->select(model->deletionArea().trashRows().front().id);
        settle();
        // Without a name, findChild returns whichever push button it meets first, so the next line
        // makes sure that it is Restore.
        QPushButton* restore = trash->findChild<QPushButton*>();
        ASSERT_TRUE(restore && restore->text() == "Restore");
        ASSERT_TRUE(restore->isEnabled());
        // The focus starts on the button, so finding it in the list afterwards shows that the
        // restore moved it.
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

// A row of Recently Deleted restored, or deleted for good, from the keyboard.
struct GoneRowCase {
    // Also used as the test's name, so it must be unique within the suite and hold only letters,
    // digits and underscores.
    const char* name;
    // The row, among three, that goes, and the row (as it was listed before) that takes its
    // place.
    int gone;
    int inItsPlace;
    // Delete Now instead of Restore.
    bool deleteNow = false;
};

// GoogleTest finds this by argument type and prints the name for the parameter; otherwise it would
// dump the struct's bytes. It must stay in the same namespace as the struct.
void PrintTo(const GoneRowCase& c, std::ostream* out) {
    *out << c.name;
}

class RecentlyDeletedRowAfter : public FocusAfterActions,
                                public ::testing::WithParamInterface<GoneRowCase> {};

// As the secret list does after a delete, the row in the place of the one that went is current and
// selected, so Restore and Delete Now act on it and the arrows go on from it.
TEST_P(RecentlyDeletedRowAfter, TheRowInItsPlaceIsCurrentAndSelected) {
    const GoneRowCase& c = GetParam();
    for (const char* name : {"A_KEY", "B_KEY", "C_KEY"})
        addSecret("my-app", name);
    open();
    for (const char* name : {"A_KEY", "B_KEY", "C_KEY"})
        model->deletionArea().deleteSecret(summary(std::string("my-app/") + name));
    model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
    settle();
    RecentlyDeletedView* trash = window->recentlyDeleted();
    ASSERT_TRUE(trash);
    // The ids are taken before anything goes, because row numbers shift afterwards. In
    // RestoreMiddle row 1 goes and before[2] is expected, which by then is listed at row 1.
    std::vector<std::string> before;
    for (const TrashRow& row : model->deletionArea().trashRows())
        before.push_back(row.id);
    ASSERT_EQ(before.size(), 3u);
    trash->select(before[static_cast<std::size_t>(c.gone)]);
    settle();

    // Delete Now is reached with the Delete key from the list and has a confirmation to answer.
    // Restore acts at once from its own button.
    if (c.deleteNow) {
        trash->list()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(eventually([&] { return trash->list()->hasFocus(); }));
        pressKey(Qt::Key_Delete);
        QMessageBox* box = nullptr;
        ASSERT_TRUE(eventually([&] {
            box = trash->confirmation();
            // The box has to be active before a key is sent, or the key could land in the main
            // window.
            return box && box->isActiveWindow();
        }));
        QAbstractButton* confirm = buttonTitled(box, "Delete Now");
        ASSERT_TRUE(confirm);
        ASSERT_TRUE(pressWithSpace(confirm));
    } else {
        trash->restoreButton()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(eventually([&] { return trash->restoreButton()->hasFocus(); }));
        pressKey(Qt::Key_Return);
    }
    // The row leaves the view some time after the key press, so rowOf() below is only meaningful
    // once two rows remain.
    ASSERT_TRUE(eventually([&] { return trash->rows()->rowCount() == 2; }));

    const std::string& expected = before[static_cast<std::size_t>(c.inItsPlace)];
    const int row = trash->rows()->rowOf(expected);
    EXPECT_TRUE(eventually([&] { return trash->list()->hasFocus(); }))
        << "the focus is on " << describe(QApplication::focusWidget());
    // In Qt the current row and the selected rows are kept separately. The arrows move from the
    // current one, while the buttons act on the selection, so the test checks both, along with the
    // view's own selectedRow().
    EXPECT_EQ(trash->list()->currentIndex().row(), row);
    ASSERT_TRUE(trash->selectedRow());
    EXPECT_EQ(trash->selectedRow()->id, expected);
    const QModelIndexList shown = trash->list()->selectionModel()->selectedRows();
    EXPECT_TRUE(shown.size() == 1 && shown.front().row() == row)
        << "the list shows " << shown.size() << " rows selected";
    EXPECT_TRUE(trash->restoreButton()->isEnabled());
    EXPECT_TRUE(trash->deleteNowButton()->isEnabled());
}

// The row below takes the place of the one that went: 0 gives 1 and 1 gives 2. The last row has
// none below it, so 2 gives 1, the row above.
INSTANTIATE_TEST_SUITE_P(, RecentlyDeletedRowAfter,
                         ::testing::Values(GoneRowCase{"RestoreFirst", 0, 1},
                                           GoneRowCase{"RestoreMiddle", 1, 2},
                                           GoneRowCase{"RestoreLast", 2, 1},
                                           GoneRowCase{"DeleteNowMiddle", 1, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts editing twice, once with Ctrl+E from the list and once with the Edit button, and expects
// the same field to get the focus both times.
TEST_F(FocusAfterActions, EditMovesTheFocusIntoTheEditorsNameField) {
    addSecret("my-app", "API_KEY");
    open();
    model->selection().setSidebarSelection(SidebarItem::project("my-app"));
    model->selection().setSelectedSecretIDs({"my-app/API_KEY"});
    settle();
    window->secretList()->list()->setFocus(Qt::TabFocusReason);
    // The same pane pointer is used for both halves, so it has to outlive the cancel in between.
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

// Checks the model's selection and the view's highlight separately, since a key could move one
// without the other.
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
    // The test never adds "shared", yet it is listed first, ahead of my-app and website.
    EXPECT_EQ(model->selection().sidebarSelection(), std::optional(SidebarItem::project("shared")));
    // Exactly one selected index: none would leave the sidebar without a highlight, and two would
    // mean the old row was never cleared.
    EXPECT_EQ(sidebar->selectionModel()->selectedIndexes().size(), 1) << "no row is highlighted";
    EXPECT_EQ(sidebar->currentIndex().data().toString(), "shared");

    pressKey(Qt::Key_End);
    settle();
    EXPECT_EQ(model->selection().sidebarSelection(), std::optional(SidebarItem::recentlyDeleted()));
    EXPECT_EQ(sidebar->selectionModel()->selectedIndexes().size(), 1);

    // Up from the first tag skips the heading above it.
    model->selection().setSidebarSelection(SidebarItem::tag("prod"));
    settle();
    // The tag prod comes from API_KEY and is the only one. The heading sits between it and
    // website, the last project, so a single Up has to cross the heading.
    pressKey(Qt::Key_Up);
    settle();
    EXPECT_EQ(model->selection().sidebarSelection(),
              std::optional(SidebarItem::project("website")));
    EXPECT_EQ(sidebar->selectionModel()->selectedIndexes().size(), 1);
}

// The application's main window: after an action takes away the widget that had the focus, the
// focus goes back to where the user was, and a Return pressed next does no harm.
class FocusAfterActionsInTheApplication;

// One row of the table below. The functions take the fixture as an argument because the table is
// built before any fixture exists; the forward declaration above is enough for a reference to it.
struct FocusCase {
    const char* name;
    // From the secret list with web/TOKEN selected and focused: does what the user did.
    std::function<void(FocusAfterActionsInTheApplication&)> act;
    // Where the focus belongs afterwards.
    std::function<QWidget*(FocusAfterActionsInTheApplication&)> expected;
    // The list's current row afterwards, when it matters.
    std::string currentRow;
    // Whether Return must do nothing there (it approves again in the Export sheet, as it should).
    bool returnDoesNothing = true;
};

// Prints the case by name, since a struct of std::function members has no readable form of its
// own.
void PrintTo(const FocusCase& c, std::ostream* out) {
    *out << c.name;
}

// The members are public because the cases are free lambdas and not methods of the fixture. Each
// test gets its own application and store through the harness.
class FocusAfterActionsInTheApplication : public ::testing::TestWithParam<FocusCase> {
  public:
    // The secrets go into the store before the application starts, and the selection is made once
    // its window is active. The empty project "other" is there as the target for the move case.
    void SetUp() override {
        h.store->createProject("other");
        for (const char* name : {"API_KEY", "TOKEN"})
            h.store->addSecret({"web", name, toBytes(std::string("value of ") + name), {}});
        QWidget* main = h.startToActiveMainWindow();
        ASSERT_TRUE(main);
        // startToActiveMainWindow() returns the widget that contains the MainWindow, so the latter
        // has to be looked up inside it.
        window = main->findChild<MainWindow*>();
        ASSERT_TRUE(window);
        model().selection().setSidebarSelection(SidebarItem::project("web"));
        model().selection().setSelectedSecretIDs({"web/TOKEN"});
        list()->setFocus(Qt::TabFocusReason);
        // Every case starts from this focus. Without the wait, the first shortcut could be sent
        // before the list has the keyboard.
        ASSERT_TRUE(eventually([&] { return list()->hasFocus(); }));
    }

    AppModel& model() { return h.app->model(); }
    QListView* list() { return window->secretList()->list(); }
    // Null when the detail column shows something other than a secret, so the cases wait for it
    // before using it. It is looked up on each call and not stored, as the pane may be replaced
    // when the selection changes.
    SecretDetail* pane() { return qobject_cast<SecretDetail*>(window->detail()->pane()); }
    // Presses a button as the keyboard does: Tab to it, then Space.
    static void press(QAbstractButton* button) {
        // A failed ASSERT returns from this helper only, and the calling lambda carries on. The
        // test body therefore asks HasFatalFailure() after the case has run.
        ASSERT_TRUE(button && button->isVisible() && button->isEnabled());
        ASSERT_TRUE(pressWithSpace(button));
    }
    // The dialog of this kind that has the keyboard, once it has.
    template <class Dialog> static Dialog* activeDialog() {
        Dialog* dialog = nullptr;
        eventually([&] {
            dialog = qobject_cast<Dialog*>(QApplication::activeWindow());
            // An active window is not enough: until the focus is on a widget inside the dialog, a
            // key press may not reach it.
            return dialog && QApplication::focusWidget() &&
                   QApplication::focusWidget()->window() == dialog;
        });
        return dialog;
    }
    void startEditing() {
        // The pane has to exist first, because the last line dereferences it on each try.
        ASSERT_TRUE(eventually([&] { return pane() != nullptr; }));
        pressKey(Qt::Key_E, Qt::ControlModifier);
        ASSERT_TRUE(eventually([&] { return pane()->isEditing(); }));
    }
    // Waits until the secret is the selection.
    bool selectionBecomes(const std::string& id) {
        // Compares the complete set, so a second secret left selected beside the right one also
        // counts as a failure.
        return eventually(
            [&] { return model().selection().selectedSecretIDs() == std::set<std::string>{id}; });
    }
    SecretSummary summary(const std::string& id) {
        for (const auto& each : model().library().allSummaries())
            if (each.id() == id)
                return each;
        // ASSERT cannot be used in a function that returns a value, so a missing id is recorded as
        // a failure and an empty summary is returned.
        ADD_FAILURE() << "no summary " << id;
        return {};
    }
    // Deletes web/TOKEN, selected in the focused list, with the keyboard: Ctrl+Backspace, then
    // Delete in the confirmation.
    void deleteToken() {
        // Acts on the selected secret, so web/TOKEN has to be the selection and the list has to
        // have the focus, as SetUp leaves them.
        pressKey(Qt::Key_Backspace, Qt::ControlModifier);
        auto* box = activeDialog<QMessageBox>();
        ASSERT_TRUE(box);
        press(buttonTitled(box, "Delete"));
        ASSERT_TRUE(eventually([&] { return window->undoBanner()->isVisible(); }));
        // Reads the store and not the list on screen, so the secret is known to be gone from the
        // data as well.
        ASSERT_EQ(storedIDs(), std::vector<std::string>{"web/API_KEY"});
    }
    // Ids in the form project/name, as the selection uses them, in the order the store lists them.
    // Deleted secrets are not among them, so an undo shows up as the size going from 1 back to 2.
    std::vector<std::string> storedIDs() {
        std::vector<std::string> ids;
        for (const auto& project : h.store->listProjects())
            for (const auto& secret : h.store->listSecrets(project))
                ids.push_back(secret.project + "/" + secret.name);
        return ids;
    }

    AppHarness h;
    // Found inside the application's window and not owned here.
    MainWindow* window = nullptr;
};

// Runs the case, waits for the focus to arrive, checks the list's row if the case names one, and
// last presses Return to see that nothing happens where the focus landed.
TEST_P(FocusAfterActionsInTheApplication, FocusGoesBackToWhereTheUserWas) {
    const FocusCase& c = GetParam();
    c.act(*this);
    // A failed ASSERT inside act leaves only the lambda, so without this check the test would go
    // on from a half-finished state.
    if (HasFatalFailure())
        return;
    QWidget* expected = nullptr;
    ASSERT_TRUE(eventually([&] {
        // Asked again on each try, because the expected widget may not exist yet or may be
        // replaced while the window settles. Null simply means another try.
        expected = c.expected(*this);
        return expected && QApplication::focusWidget() == expected;
    })) << "the focus is on "
        << describe(QApplication::focusWidget()) << ", not on " << describe(expected);
    // An empty name skips the row checks, for the cases where the focus belongs outside the secret
    // list.
    if (!c.currentRow.empty()) {
        EXPECT_EQ(list()->currentIndex().data().toString().toStdString(), c.currentRow);
        // The keyboard's row is the selected one, not a row beside the selection.
        EXPECT_TRUE(eventually([&] {
            // Taken afresh on each try. For EditorCtrlSAfterARename the row reading TOKEN_2 must
            // be both current and the only one selected.
            const QModelIndexList selected = list()->selectionModel()->selectedRows();
            return selected.size() == 1 && selected.front() == list()->currentIndex();
        })) << list()->selectionModel()->selectedRows().size()
            << " rows are selected";
    }
    // Edit, New Project and the Export sheet's main button are meant to react to Return, so these
    // cases end here.
    if (!c.returnDoesNothing)
        return;
    const auto before = storedIDs();
    pressKey(Qt::Key_Return);
    // That nothing opens cannot be waited for as a condition, so the event loop gets five rounds
    // of up to 20 ms each in which a sheet or box could appear.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Return opened something";
    // A Return that deleted, moved or renamed a secret without opening anything would show up
    // here.
    EXPECT_EQ(storedIDs(), before);
    EXPECT_EQ(QApplication::focusWidget(), expected);
}

// Shared by the cases that end in the secret list. It returns QWidget* so that it fits the type of
// FocusCase::expected.
QWidget* theList(FocusAfterActionsInTheApplication& t) {
    return t.list();
}

INSTANTIATE_TEST_SUITE_P(
    , FocusAfterActionsInTheApplication,
    ::testing::Values(
        FocusCase{"EditorDone",
                  [](FocusAfterActionsInTheApplication& t) {
                      t.startEditing();
                      // The focus is deep in the editor before Done is pressed, and both the field
                      // and the button belong to the editing state that ends here.
                      t.pane()->noteField()->setFocus(Qt::TabFocusReason);
                      QTest::keyClicks(t.pane()->noteField(), "rotated");
                      t.press(t.pane()->doneButton());
                      ASSERT_TRUE(eventually([&] { return !t.pane()->isEditing(); }));
                  },
                  theList, "TOKEN"},
        FocusCase{"EditorCtrlSAfterARename",
                  [](FocusAfterActionsInTheApplication& t) {
                      t.startEditing();
                      // The typed keys must add to the old name: TOKEN and "_2" give TOKEN_2. The
                      // wait makes sure that the field has finished taking the focus before they
                      // arrive.
                      ASSERT_TRUE(eventually([&] { return t.pane()->nameField()->hasFocus(); }));
                      QTest::keyClicks(t.pane()->nameField(), "_2");
                      pressKey(Qt::Key_S, Qt::ControlModifier);
                      // The id contains the name, so a rename changes the id and the selection has
                      // to follow from web/TOKEN to web/TOKEN_2.
                      ASSERT_TRUE(t.selectionBecomes("web/TOKEN_2"));
                  },
                  theList, "TOKEN_2"},
        FocusCase{"MoveWithTheProjectPicker",
                  [](FocusAfterActionsInTheApplication& t) {
                      ASSERT_TRUE(eventually([&] { return t.pane() != nullptr; }));
                      QComboBox* picker = t.pane()->projectPicker();
                      picker->setFocus(Qt::TabFocusReason);
                      ASSERT_TRUE(eventually([&] { return picker->hasFocus(); }));
                      // Down opens the picker's list. The choice is made in that popup, so it must
                      // be visible before a row is set and Return is pressed.
                      pressKey(Qt::Key_Down);
                      ASSERT_TRUE(eventually([&] { return picker->view()->isVisible(); }));
                      // The row is looked up by its text, so the case does not depend on the order
                      // of the projects. Setting the current index only highlights it; Return
                      // makes the choice.
                      picker->view()->setCurrentIndex(
                          picker->model()->index(picker->findText("other"), 0));
                      pressKey(Qt::Key_Return);
                      // Moving changes the project part of the id, from web/TOKEN to other/TOKEN.
                      // The row still reads TOKEN, which is what the case expects of the list.
                      ASSERT_TRUE(t.selectionBecomes("other/TOKEN"));
                  },
                  theList, "TOKEN"},
        FocusCase{"EditorCancel",
                  [](FocusAfterActionsInTheApplication& t) {
                      t.startEditing();
                      // Nothing was typed, so Cancel has no changes to discard and ends the
                      // editing directly.
                      t.press(t.pane()->cancelButton());
                      ASSERT_TRUE(eventually([&] { return !t.pane()->isEditing(); }));
                  },
                  theList, "TOKEN"},
        // The sheet covers the pane and turns its Edit off meanwhile.
        FocusCase{"EscapeFromTheImportSheet",
                  [](FocusAfterActionsInTheApplication& t) {
                      ASSERT_TRUE(eventually([&] { return t.pane() != nullptr; }));
                      // The focus is put on Edit first, since that is the place Escape has to give
                      // it back to.
                      t.pane()->editButton()->setFocus(Qt::TabFocusReason);
                      pressKey(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
                      ASSERT_TRUE(t.activeDialog<ImportSheet>());
                      pressKey(Qt::Key_Escape);
                      // Waits for the import area's own state, which must be cleared as well as
                      // the sheet leaving the screen.
                      ASSERT_TRUE(
                          eventually([&] { return !t.model().importArea().showingImport(); }));
                  },
                  [](FocusAfterActionsInTheApplication& t) -> QWidget* {
                      // The pane may be missing for a moment after the sheet closes; null makes
                      // the test try again.
                      return t.pane() ? t.pane()->editButton() : nullptr;
                  },
                  "", false},
        // New Project is off while its sheet is up.
        FocusCase{"EscapeFromTheNewProjectSheet",
                  [](FocusAfterActionsInTheApplication& t) {
                      // Pressed with the keyboard, so the button has the focus when its sheet
                      // opens and turns it off.
                      t.press(t.window->sidebar()->newProjectButton());
                      ASSERT_TRUE(t.activeDialog<NameSheet>());
                      pressKey(Qt::Key_Escape);
                      ASSERT_TRUE(eventually([&] { return !t.window->newProjectSheet(); }));
                  },
                  [](FocusAfterActionsInTheApplication& t) -> QWidget* {
                      return t.window->sidebar()->newProjectButton();
                  },
                  "", false},
        // The restored secret's row is current and selected again, so the focused list shows where
        // the keyboard is.
        FocusCase{"UndoInTheBanner",
                  [](FocusAfterActionsInTheApplication& t) {
                      t.deleteToken();
                      t.press(t.window->undoBanner()->undoButton());
                      // Two stored ids mean that web/TOKEN is back beside web/API_KEY.
                      ASSERT_TRUE(eventually([&] { return t.storedIDs().size() == 2u; }));
                  },
                  theList, "TOKEN"},
        FocusCase{"UndoWithCtrlZ",
                  [](FocusAfterActionsInTheApplication& t) {
                      t.deleteToken();
                      // Closing the confirmation hands the focus back to the list. Ctrl+Z sent
                      // before that could go to the closing box and be lost.
                      ASSERT_TRUE(eventually([&] { return t.list()->hasFocus(); }));
                      pressKey(Qt::Key_Z, Qt::ControlModifier);
                      ASSERT_TRUE(eventually([&] { return t.storedIDs().size() == 2u; }));
                  },
                  theList, "TOKEN"},
        FocusCase{"UndoFromTheEditMenu",
                  [](FocusAfterActionsInTheApplication& t) {
                      t.deleteToken();
                      // Searched from the top-level window, because the commands need not be
                      // children of the MainWindow widget.
                      auto* commands = t.window->window()->findChild<OrrindelCommands*>();
                      ASSERT_TRUE(commands);
                      QAction* undo = commands->action(OrrindelCommands::Item::undo);
                      ASSERT_TRUE(undo);
                      // Triggering a disabled action does nothing, so the case waits until the
                      // undo is on offer.
                      ASSERT_TRUE(eventually([&] { return undo->isEnabled(); }));
                      undo->trigger();
                      ASSERT_TRUE(eventually([&] { return t.storedIDs().size() == 2u; }));
                  },
                  theList, "TOKEN"},
        // Recently Deleted may be left empty: the sidebar, where it is chosen.
        FocusCase{"UndoInTheBannerOverRecentlyDeleted",
                  [](FocusAfterActionsInTheApplication& t) {
                      // Deleted through the model, with no confirmation to answer, because this
                      // case is about the undo made while Recently Deleted is showing.
                      t.model().deletionArea().deleteSecret(t.summary("web/TOKEN"));
                      t.model().selection().setSidebarSelection(SidebarItem::recentlyDeleted());
                      ASSERT_TRUE(eventually([&] { return t.window->undoBanner()->isVisible(); }));
                      t.press(t.window->undoBanner()->undoButton());
                      ASSERT_TRUE(eventually([&] { return t.storedIDs().size() == 2u; }));
                  },
                  [](FocusAfterActionsInTheApplication& t) -> QWidget* {
                      // The undo takes away the only deleted secret, so there is no row left to
                      // focus. Return must do nothing in the sidebar either, as returnDoesNothing
                      // keeps its default.
                      return t.window->sidebar()->list();
                  },
                  ""},
        FocusCase{"CancelInTheExportPasswordPrompt",
                  [](FocusAfterActionsInTheApplication& t) {
                      const auto folder = t.h.root / "home" / "code" / "web";
                      // The folder is created first so that the .env file's destination exists
                      // when the export starts.
                      std::filesystem::create_directories(folder);
                      t.model().exportArea().startExport("web", folder / ".env");
                      auto* sheet = t.activeDialog<ExportSheet>();
                      ASSERT_TRUE(sheet);
                      // Return acts on the focused button, so the sheet's main button must have
                      // the focus before the key is sent.
                      ASSERT_TRUE(eventually([&] { return sheet->primaryButton()->hasFocus(); }));
                      pressKey(Qt::Key_Return);
                      ASSERT_TRUE(t.activeDialog<AuthenticationDialog>());
                      pressKey(Qt::Key_Escape);
                      // The sheet stays open after the cancelled prompt; what ends is the
                      // approval, and only then is the button expected to have the focus again.
                      ASSERT_TRUE(
                          eventually([&] { return !t.model().exportArea().exportApproving(); }));
                  },
                  [](FocusAfterActionsInTheApplication& t) -> QWidget* {
                      // The sheet is looked up again and may be null, in which case the test keeps
                      // trying until its time runs out.
                      auto* sheet = t.window->window()->findChild<ExportSheet*>();
                      return sheet ? sheet->primaryButton() : nullptr;
                  },
                  "", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orrindel::testing
