// What a screen reader is told about list rows: a row is offered as showing only where its list
// shows it on screen.

#include "kit/ListAccessible.h"

#include <QAccessible>
#include <QComboBox>
#include <QListView>
#include <QScrollArea>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orrindel::kit {
namespace {

// Row i is named ROW_i, counted from 0, so a node's name tells which model row it speaks for:
// names(3) gives ROW_0, ROW_1 and ROW_2.
QStringList names(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("ROW_%1").arg(i);
    return list;
}

// Takes the row number as the child index. The list is asked afresh on each call, and a list
// without an interface gives null.
QAccessibleInterface* rowOf(QWidget* list, int row) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    return accessible ? accessible->child(row) : nullptr;
}

// Showing, as AT-SPI reports it: neither invisible nor off screen.
bool showing(QAccessibleInterface* node) {
    // A missing node counts as not showing too.
    return node && !node->state().invisible && !node->state().offscreen;
}

class ListAccessibleTest : public ::testing::Test {
  protected:
    // Qt keeps the interface it first makes for a widget, so this must run before a test asks
    // about any list.
    void SetUp() override { installListAccessibility(); }

    // Owns the widgets the tests add, by parent or through its layout. Members are destroyed in
    // reverse order, so the model goes first and the views let go of it before the window deletes
    // them.
    QWidget window;
    QStringListModel model{names(40)};
};

TEST_F(ListAccessibleTest, RowsShowOnlyWhileTheirWindowShows) {
    auto* list = new QListView(&window);
    list->setModel(&model);
    // Room for 40 rows of up to 50 pixels each, so a row's place in the list is no reason for it
    // not to show.
    list->resize(200, 2000);
    window.resize(200, 2000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* row = rowOf(list, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(QAccessible::Name), "ROW_0");
    EXPECT_TRUE(showing(row));

    // Only the window is hidden; the list itself is never told to hide, so its state and its rows'
    // must follow from the window above it.
    window.hide();
    EXPECT_FALSE(showing(rowOf(list, 0)));
    EXPECT_FALSE(showing(QAccessible::queryAccessibleInterface(list)));
}

TEST_F(ListAccessibleTest, RowsScrolledOutOfViewOrClippedByAScrollAreaDoNotShow) {
    auto* layout = new QVBoxLayout(&window);
    auto* scrolled = new QListView;
    scrolled->setModel(&model);
    scrolled->setFixedHeight(120);
    layout->addWidget(scrolled);
    // A list as tall as its rows, inside a scroll area that shows only its top.
    auto* area = new QScrollArea;
    auto* tall = new QListView;
    tall->setModel(&model);
    // 1600 pixels, 40 for each row: with rows no taller than that, the list has nothing to scroll
    // and row 39 lies inside its own viewport. Only the 120-pixel area around it cuts the row off,
    // which a check against the list's viewport alone would miss.
    tall->setFixedSize(180, 40 * 40);
    area->setWidget(tall);
    area->setFixedHeight(120);
    layout->addWidget(area);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    for (QListView* list : {scrolled, tall}) {
        SCOPED_TRACE(list == scrolled ? "scrolled in its own viewport" : "in a scroll area");
        EXPECT_TRUE(showing(rowOf(list, 0)));
        EXPECT_FALSE(showing(rowOf(list, 39)));
        EXPECT_FALSE(rowOf(list, 39)->state().invisible) << "off screen, not hidden";
    }
    // Now the two ends change places: row 0 leaves the viewport at the top and row 39 comes into
    // it.
    scrolled->scrollToBottom();
    EXPECT_FALSE(showing(rowOf(scrolled, 0)));
    EXPECT_TRUE(showing(rowOf(scrolled, 39)));
}

TEST_F(ListAccessibleTest, AClosedComboBoxOffersNoItemAsShowing) {
    auto* combo = new QComboBox(&window);
    combo->addItems(names(3));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(accessible, nullptr);
    QAccessibleInterface* popupList = QAccessible::queryAccessibleInterface(combo->view());
    ASSERT_NE(popupList, nullptr);
    EXPECT_EQ(popupList->parent(), accessible) << "the popup's list belongs to its combo box";
    ASSERT_EQ(popupList->childCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(showing(popupList->child(row))) << row;

    combo->showPopup();
    // The popup is a top-level window of its own, so it is that window which must be exposed, not
    // the one holding the combo box.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(combo->view()->window()));
    EXPECT_TRUE(showing(popupList->child(0)));
    combo->hidePopup();
    // The same interface has now answered for a closed, an open and again a closed popup, so the
    // state has to be worked out when asked, not kept from when the node was made.
    EXPECT_FALSE(showing(popupList->child(0)));
}

TEST_F(ListAccessibleTest, RowsFollowTheModelAndSelectAsAScreenReaderAsks) {
    auto* list = new QListView(&window);
    list->setModel(&model);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    window.resize(200, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    QAccessibleTableInterface* table = accessible->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 40);

    QAccessibleInterface* third = accessible->child(2);
    EXPECT_EQ(accessible->indexOfChild(third), 2);
    // Selecting through the accessible table must reach the view's own selection model; the result
    // is then read back from the view, the row and the table.
    EXPECT_TRUE(table->selectRow(2));
    EXPECT_EQ(list->selectionModel()->selectedRows().value(0).row(), 2);
    EXPECT_TRUE(third->state().selected);
    EXPECT_EQ(table->selectedRows(), QList<int>{2});

    third->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(third->state().selected) << "a single selection can't be emptied";
    // Row 5 isn't selected, so the toggle selects it, and in single selection it replaces row 2
    // rather than joining it.
    accessible->child(5)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(table->selectedRows(), QList<int>{5});

    // Without ROW_0 the other rows move up by one: 39 are left, and child 1 is now ROW_2. A node
    // still holding the old row would answer ROW_1.
    model.removeRows(0, 1);
    EXPECT_EQ(accessible->childCount(), 39);
    EXPECT_EQ(accessible->child(1)->text(QAccessible::Name), "ROW_2");
}

} // namespace
} // namespace orrindel::kit
