/*
 * Drives the list of file changes with the keyboard and through the accessibility interface. The
 * fixture records two changes and puts the view between two line edits, so that Tab has somewhere
 * to come from and somewhere to go. Rows are addressed by savedRow and 1 - savedRow, because only
 * one of the two changes has a copy to show. Effects are read from the list's focused button, the
 * presenter's sheet, the view's alert box and the paths collected in shown.
 */
#include "app/filechanges/views/FileChangesListModel.h"
#include "app/filechanges/views/FileChangesListView.h"
#include "app/filechanges/views/FileChangesView.h"
#include "app/filechanges/views/FilePreviewSheet.h"
#include "app/filechanges/views/FileReviewPresenter.h"
#include "tests/app/filechanges/FileChangesFixture.h"
#include "tests/keyboard/Keys.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

using Button = FileChangesListView::Button;
using Focus = FileChangesListView::Focus;

// The File Changes tab on the X display, after two changes: one with a saved copy (an agent's
// file Orrindel added to) and one that created a file (nothing to show).
class FileChangesKeys : public FileChangesFixture {
  protected:
    void SetUp() override {
        makeModel();
        write(inHome(".claude/CLAUDE.md"), "# Mine");
        area().addAgentInstructions();
        area().confirmPendingFileEdit();
        area().showFileEditSummary();
        // Setup ends with no alert set, so an alert seen later comes from what the test itself
        // does.
        model->setAlert(std::nullopt);
        // Entered straight into the history; the setup does not write this file to disk.
        model->history().record(inHome("created").string(), "Added something", std::nullopt,
                                toBytes("new\n"), std::nullopt, std::nullopt, clock->now());
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // The line edits are created and added on either side of the view because Qt's default tab
        // order follows that sequence. Moving one of them would break the Tab walk.
        before = new QLineEdit;
        before->setAccessibleName("Before");
        layout->addWidget(before);
        view = new FileChangesView(
            area(), [this](const std::filesystem::path& file) { shown.push_back(file); });
        layout->addWidget(view);
        after = new QLineEdit;
        after->setAccessibleName("After");
        layout->addWidget(after);
        window->resize(640, 480);
        window->show();
        ASSERT_TRUE(becomesActive(window.get()));
        // Picking a row with 1 - savedRow needs exactly two rows. If row 0 ends in "created",
        // savedRow is 1 and the created file is 1 - 1 = 0.
        ASSERT_EQ(view->rows()->rowCount(), 2);
        // Newest first: the created file, then the agent's file.
        savedRow = view->rows()->index(0).data().toString().endsWith("created") ? 1 : 0;
    }
    // Deletes the view along with the window that parents it, while the fixture's model still
    // exists. The raw pointers before, after and view must not be used after this.
    void TearDown() override { window.reset(); }

    // Empty when no button in the list has the focus, for example once Tab has moved on to the
    // line edit after it.
    std::optional<Focus> focused() const { return view->list()->focusedButton(); }

    std::unique_ptr<QWidget> window;
    QLineEdit* before = nullptr;
    QLineEdit* after = nullptr;
    FileChangesView* view = nullptr;
    int savedRow = 0;
    // Each path the view passes to its callback, in order, so the size is also the number of
    // presses that got through.
    std::vector<std::filesystem::path> shown;
};

TEST_F(FileChangesKeys, TabStopsOnEveryEnabledButtonAndReturnPressesIt) {
    const int createdRow = 1 - savedRow;
    before->setFocus(Qt::TabFocusReason);
    std::vector<Focus> walked;
    // Three enabled buttons take four presses to pass. The limit of ten makes a list that traps
    // Tab fail the test instead of looping for good.
    for (int press = 0; press < 10 && !after->hasFocus(); ++press) {
        pressKey(Qt::Key_Tab);
        if (auto focus = focused())
            walked.push_back(*focus);
    }
    ASSERT_TRUE(after->hasFocus()) << "Tab never left the list";
    // The created file's copy can't be shown: that button is skipped.
    const std::vector<Focus> expected =
        savedRow == 0 ? std::vector<Focus>{{0, Button::undo}, {0, Button::show}, {1, Button::undo}}
                      : std::vector<Focus>{{0, Button::undo}, {1, Button::undo}, {1, Button::show}};
    EXPECT_EQ(walked, expected);

    // Shift+Tab comes back to the last one.
    pressKey(Qt::Key_Backtab);
    EXPECT_EQ(focused(), expected.back());

    view->list()->focusButton(savedRow, Button::show);
    pressKey(Qt::Key_Return);
    // Checked fatally because the next line indexes the first element.
    ASSERT_EQ(shown.size(), 1u);
    // The history is indexed with the view's row, so this also needs the rows and fileHistory() to
    // be in the same order.
    EXPECT_EQ(shown[0], model->history().beforeURL(area().fileHistory()[savedRow]));

    // Up and Down go to the same button of the other row.
    view->list()->focusButton(savedRow, Button::undo);
    // With savedRow 0 the other row is below, so Down leads there and Up leads back; with savedRow
    // 1 it is the reverse.
    pressKey(savedRow == 0 ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(focused(), (Focus{createdRow, Button::undo}));
    pressKey(savedRow == 0 ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_EQ(focused(), (Focus{savedRow, Button::undo}));
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(eventually([&] {
        return qobject_cast<FilePreviewSheet*>(view->presenter()->sheet()) != nullptr;
    })) << "Space on Undo opened no review";
}

// Undo by keyboard to the end: Space on Undo, Return in the review, Return on the alert that says
// what was done; then the keyboard is back in the list it started from.
TEST_F(FileChangesKeys, TheUndosAlertTakesReturnAndGivesTheKeyboardBackToTheList) {
    view->list()->focusButton(savedRow, Button::undo);
    pressKey(Qt::Key_Space);
    FilePreviewSheet* sheet = nullptr;
    ASSERT_TRUE(eventually([&] {
        sheet = qobject_cast<FilePreviewSheet*>(view->presenter()->sheet());
        // A sheet that exists but is not yet active could miss the Return, which would then go to
        // the window behind it.
        return sheet && sheet->isActiveWindow();
    }));
    pressKey(Qt::Key_Return);
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(eventually([&] {
        alert = view->alertBox();
        return alert && alert->isActiveWindow();
    }));
    EXPECT_EQ(alert->text(), QStringLiteral("Undo"));
    ASSERT_TRUE(alert->defaultButton());
    EXPECT_TRUE(alert->defaultButton()->hasFocus());
    pressKey(Qt::Key_Return);
    // The box on screen and the alert held by the area are separate states, and both have to be
    // cleared.
    EXPECT_TRUE(eventually([&] { return !view->alertBox() && !area().settingsAlert(); }));
    EXPECT_TRUE(eventually([&] { return view->list()->hasFocus(); }))
        << "the focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "nothing");
}

TEST_F(FileChangesKeys, AScreenReaderFindsEachRowsButtonsAndCanPressThem) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view->list());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface* row = list->child(savedRow);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    // Named for its file and its change, so two changes of one file sound different.
    const QModelIndex saved = view->rows()->index(savedRow);
    // The accessible name must match the row's AccessibleTextRole and begin with its display text.
    EXPECT_EQ(row->text(QAccessible::Name), saved.data(Qt::AccessibleTextRole).toString());
    EXPECT_TRUE(row->text(QAccessible::Name).startsWith(saved.data().toString()));
    // Walking down with child() and back with indexOfChild() and parent() must reach the same
    // nodes, or a screen reader loses its place.
    EXPECT_EQ(list->indexOfChild(row), savedRow);
    EXPECT_EQ(row->parent(), list);
    ASSERT_EQ(row->childCount(), 2);
    QAccessibleInterface* undo = row->child(0);
    QAccessibleInterface* show = row->child(1);
    EXPECT_EQ(undo->role(), QAccessible::Button);
    EXPECT_EQ(undo->text(QAccessible::Name), "Undo");
    EXPECT_EQ(show->text(QAccessible::Name), "Show in File Manager");
    EXPECT_EQ(row->indexOfChild(show), 1);
    EXPECT_EQ(show->parent(), row);
    EXPECT_TRUE(row->rect().contains(show->rect()));
    EXPECT_TRUE(list->child(1 - savedRow)->child(1)->state().disabled)
        << "the created file's Show in File Manager is reported as usable";

    // Focusing and pressing through the accessibility interface.
    ASSERT_TRUE(show->actionInterface());
    show->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE(view->list()->hasFocus());
    EXPECT_TRUE(show->state().focused);
    // The list widget holds Qt's focus, but only the button inside it may report it.
    EXPECT_FALSE(list->state().focused) << "two nodes report the focus";
    EXPECT_EQ(list->focusChild(), show);
    show->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Exactly one path: the press action called the callback and the focus action before it did
    // not.
    EXPECT_EQ(shown.size(), 1u);
    undo->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(eventually(
        [&] { return qobject_cast<FilePreviewSheet*>(view->presenter()->sheet()) != nullptr; }));
}

} // namespace
} // namespace orrindel::testing
