// Deleting from the secret list with the keyboard, in the application's main window: the row that
// takes the deleted one's place becomes current and selected (the one before it when the last
// went), as list views do, so the keyboard goes on from where it was.

#include "app/main/MainWindow.h"
#include "app/main/SecretList.h"
#include "app/selection/SelectionModel.h"
#include "kit/EmptyState.h"
#include "tests/app/shell/views/AppHarness.h"
#include "tests/app/support/AccessibilityGaps.h"
#include "tests/keyboard/Keys.h"

#include <QAbstractButton>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace orrindel::testing {
namespace {

struct DeleteCase {
    const char* name;
    // The secrets of web, in list order, and those selected and deleted (the first of them is
    // the current row).
    std::vector<std::string> secrets;
    std::vector<std::string> deleted;
    // The current and selected row afterwards; empty for none.
    std::string current;
};

void PrintTo(const DeleteCase& c, std::ostream* out) {
    *out << c.name;
}

class CurrentRowAfterDelete : public ::testing::TestWithParam<DeleteCase> {
  protected:
    void SetUp() override {
        for (const auto& name : GetParam().secrets)
            h.store->addSecret({"web", name, toBytes("value of " + name), {}});
        QWidget* main = h.startToActiveMainWindow();
        ASSERT_TRUE(main);
        window = main->findChild<MainWindow*>();
        ASSERT_TRUE(window);
        model().selection().setSidebarSelection(SidebarItem::project("web"));
        ASSERT_TRUE(eventually(
            [&] { return list()->model()->rowCount() == int(GetParam().secrets.size()); }));
    }

    AppModel& model() { return h.app->model(); }
    QListView* list() { return window->secretList()->list(); }
    std::string currentRow() { return list()->currentIndex().data().toString().toStdString(); }

    AppHarness h;
    MainWindow* window = nullptr;
};

TEST_P(CurrentRowAfterDelete, TheRowInTheDeletedOnesPlaceBecomesCurrentAndSelected) {
    const DeleteCase& c = GetParam();
    std::set<std::string> selected;
    for (const auto& name : c.deleted)
        selected.insert("web/" + name);
    model().selection().setSelectedSecretIDs(selected);
    list()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return list()->hasFocus(); }));
    ASSERT_EQ(currentRow(), c.deleted.front());

    pressKey(Qt::Key_Delete);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(eventually([&] {
        box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->isActiveWindow();
    }));
    QAbstractButton* confirm = buttonTitled(box, "Delete");
    ASSERT_TRUE(confirm);
    ASSERT_TRUE(pressWithSpace(confirm));
    ASSERT_TRUE(eventually(
        [&] { return list()->model()->rowCount() == int(c.secrets.size() - c.deleted.size()); }));

    if (c.current.empty()) {
        // Nothing left to list: the empty state's button offers the next secret.
        kit::EmptyState* empty = window->secretList()->emptyState();
        ASSERT_TRUE(empty && empty->actionButton());
        EXPECT_TRUE(eventually([&] { return empty->actionButton()->hasFocus(); }))
            << "the focus is on "
            << (QApplication::focusWidget() ? describe(QApplication::focusWidget()) : "nothing");
        EXPECT_FALSE(list()->currentIndex().isValid()) << currentRow();
        EXPECT_TRUE(model().selection().selectedSecretIDs().empty());
        return;
    }
    ASSERT_TRUE(eventually([&] { return list()->hasFocus(); }))
        << "the focus is on "
        << (QApplication::focusWidget() ? describe(QApplication::focusWidget()) : "nothing");
    EXPECT_TRUE(eventually([&] { return currentRow() == c.current; }))
        << "the current row is " << currentRow();
    EXPECT_TRUE(eventually([&] {
        return model().selection().selectedSecretIDs() == std::set<std::string>{"web/" + c.current};
    })) << "the selection holds "
        << model().selection().selectedSecretIDs().size() << " secrets";
    const QModelIndexList shown = list()->selectionModel()->selectedRows();
    EXPECT_TRUE(shown.size() == 1 && shown.front() == list()->currentIndex())
        << "the list shows " << shown.size() << " rows selected";
    // Down goes on from there.
    const int row = list()->currentIndex().row();
    if (row + 1 < list()->model()->rowCount()) {
        pressKey(Qt::Key_Down);
        EXPECT_EQ(list()->currentIndex().row(), row + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , CurrentRowAfterDelete,
    ::testing::Values(
        DeleteCase{"First", {"A_KEY", "B_KEY", "C_KEY"}, {"A_KEY"}, "B_KEY"},
        DeleteCase{"Middle", {"A_KEY", "B_KEY", "C_KEY"}, {"B_KEY"}, "C_KEY"},
        DeleteCase{"Last", {"A_KEY", "B_KEY", "C_KEY"}, {"C_KEY"}, "B_KEY"},
        DeleteCase{"Only", {"A_KEY"}, {"A_KEY"}, ""},
        DeleteCase{
            "TwoInTheMiddle", {"A_KEY", "B_KEY", "C_KEY", "D_KEY"}, {"B_KEY", "C_KEY"}, "D_KEY"},
        DeleteCase{"TheLastTwo", {"A_KEY", "B_KEY", "C_KEY"}, {"B_KEY", "C_KEY"}, "A_KEY"},
        DeleteCase{"All", {"A_KEY", "B_KEY"}, {"A_KEY", "B_KEY"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orrindel::testing
