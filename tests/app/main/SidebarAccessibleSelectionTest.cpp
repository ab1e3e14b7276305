// A sidebar row chosen through the accessibility interface (a screen reader's Toggle on the row)
// shows what it names, and the keyboard goes on from that row.

#include "app/deleting/DeletionModel.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/SidebarListModel.h"
#include "app/selection/SelectionModel.h"
#include "tests/app/editor/EditorFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

namespace orrindel::testing {
namespace {

// Presses Toggle on a sidebar row through QAccessible and checks that the model's selection, the
// list's current row and the reported state all agree. It runs once for a project and once for
// Recently Deleted, starting from alpha, which is neither.
struct Chosen {
    const char* what;
    SidebarItem item;
};

class SidebarAccessibleSelection : public EditorFixture,
                                   public ::testing::WithParamInterface<Chosen> {};

TEST_P(SidebarAccessibleSelection, ToggleOnARowShowsItAndMovesTheCurrentRow) {
    addSecret("alpha", "ONE");
    addSecret("beta", "TWO");
    // Stored only to be deleted below, so that there is something for Recently Deleted to hold.
    addSecret("alpha", "GONE");
    showProject("alpha");
    model->deletionArea().deleteSecret(summary("alpha/GONE"));
    ProjectSidebar* sidebar = window().sidebar();
    ASSERT_TRUE(waitFor([&] { return sidebar->rows()->rowOf(GetParam().item) >= 0; }));
    // Read only after the wait has seen the row, since rowOf() is negative while the item is not
    // listed.
    const int row = sidebar->rows()->rowOf(GetParam().item);

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar->list());
    ASSERT_NE(list, nullptr);
    // The list has one column and no headers, so a row's number is also its child index.
    QAccessibleInterface* cell = list->child(row);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->actionInterface(), nullptr);
    ASSERT_TRUE(cell->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());

    // The model may follow a moment after the action, so this waits; the checks after it rely on
    // that.
    EXPECT_TRUE(waitFor([&] { return model->selection().sidebarSelection() == GetParam().item; }))
        << "the window still shows what it showed before";
    EXPECT_EQ(sidebar->list()->currentIndex().row(), row);
    EXPECT_TRUE(cell->state().selected);
}

INSTANTIATE_TEST_SUITE_P(Rows, SidebarAccessibleSelection,
                         ::testing::Values(Chosen{"project", SidebarItem::project("beta")},
                                           Chosen{"recentlyDeleted",
                                                  SidebarItem::recentlyDeleted()}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace orrindel::testing
