// A row's menu opened from the keyboard in the main window's lists (the secrets, the sidebar's
// projects, Recently Deleted), as this desktop's lists do: the Menu key and Shift+F10 open it once,
// under the current row. The keys come through the X server as a user gives them, and the Menu key
// also as a key press alone, as it comes through an input method, without the display's own
// request for a menu.

#include "app/deleting/DeletionModel.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/main/SecretList.h"
#include "app/selection/SelectionModel.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/MainWindowOnDisplay.h"

#include <QAction>
#include <QListView>
#include <QMenu>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace orrindel::testing {
namespace {

enum class Asking { menuKey, shiftF10, menuKeyAlone };

std::string nameOf(Asking asking) {
    switch (asking) {
    case Asking::menuKey:
        return "MenuKey";
    case Asking::shiftF10:
        return "ShiftF10";
    case Asking::menuKeyAlone:
        return "MenuKeyAlone";
    }
    return {};
}

class RowMenuKeys;

struct ListCase {
    const char* name;
    // Shows the list with the keyboard in it on a row; gives the list.
    QListView* (RowMenuKeys::*show)();
    // The first item of that row's menu.
    QString firstItem;
};

void PrintTo(const ListCase& c, std::ostream* out) {
    *out << c.name;
}

void PrintTo(Asking asking, std::ostream* out) {
    *out << nameOf(asking);
}

std::vector<QMenu*> openMenus() {
    std::vector<QMenu*> menus;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            menus.push_back(menu);
    return menus;
}

class RowMenuKeys : public MainWindowOnDisplay,
                    public ::testing::WithParamInterface<std::tuple<ListCase, Asking>> {
  public:
    QListView* secrets() {
        model->selection().setSidebarSelection(SidebarItem::project("my-app"));
        model->selection().setSelectedSecretIDs({"my-app/TOKEN"});
        settle();
        return focused(window->secretList()->list());
    }
    QListView* projects() {
        model->selection().setSidebarSelection(SidebarItem::project("my-app"));
        settle();
        return focused(window->sidebar()->list());
    }
    QListView* recentlyDeleted() {
        model->deletionArea().deleteSecret(summary("my-app/OLD_KEY"));
        model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
        settle();
        RecentlyDeletedView* trash = window->recentlyDeleted();
        if (!trash)
            return nullptr;
        trash->select(model->deletionArea().trashRows().front().id);
        settle();
        return focused(trash->list());
    }

  protected:
    void open() {
        setupDoneBefore();
        for (const char* name : {"API_KEY", "TOKEN", "OLD_KEY"})
            addSecret("my-app", name);
        loadedModel();
        showMainWindow();
    }
    QListView* focused(QListView* list) {
        list->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(eventually([&] { return list->hasFocus(); }));
        EXPECT_TRUE(list->currentIndex().isValid());
        return list;
    }
};

TEST_P(RowMenuKeys, OpenTheCurrentRowsMenuOnceUnderIt) {
    const auto& [list, asking] = GetParam();
    if (asking != Asking::menuKeyAlone && !hasXdotool())
        GTEST_SKIP() << "needs xdotool";
    open();
    QListView* view = (this->*list.show)();
    ASSERT_TRUE(view && view->hasFocus());
    ASSERT_TRUE(openMenus().empty());
    const QRect row(view->viewport()->mapToGlobal(view->visualRect(view->currentIndex()).topLeft()),
                    view->visualRect(view->currentIndex()).size());

    switch (asking) {
    case Asking::menuKey:
        ASSERT_TRUE(xdotool({"key", "Menu"}));
        break;
    case Asking::shiftF10:
        ASSERT_TRUE(xdotool({"key", "shift+F10"}));
        break;
    case Asking::menuKeyAlone:
        pressKey(Qt::Key_Menu);
        break;
    }
    ASSERT_TRUE(eventually([] { return !openMenus().empty(); })) << "no menu opened";
    // Whatever else the keys bring comes in meanwhile.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const std::vector<QMenu*> menus = openMenus();
    ASSERT_EQ(menus.size(), 1u) << "the menu opened more than once";
    QMenu* menu = menus.front();
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().front()->text(), list.firstItem);
    EXPECT_TRUE(row.contains(menu->geometry().topLeft()))
        << "the menu opens at " << menu->x() << "," << menu->y() << ", away from its row";

    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(eventually([] { return openMenus().empty(); }));
    EXPECT_TRUE(eventually([&] { return view->hasFocus(); }));
}

const ListCase lists[] = {
    {"Secrets", &RowMenuKeys::secrets, QStringLiteral("Copy Name")},
    {"Projects", &RowMenuKeys::projects, QStringLiteral("Rename\u2026")},
    {"RecentlyDeleted", &RowMenuKeys::recentlyDeleted, QStringLiteral("Restore")},
};

INSTANTIATE_TEST_SUITE_P(, RowMenuKeys,
                         ::testing::Combine(::testing::ValuesIn(lists),
                                            ::testing::Values(Asking::menuKey, Asking::shiftF10,
                                                              Asking::menuKeyAlone)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    nameOf(std::get<1>(info.param));
                         });

} // namespace
} // namespace orrindel::testing
