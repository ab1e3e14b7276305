// Where a screen reader is told the focus is, on the X display: one node at a time, the row of
// the list that really has the keyboard focus; and an exclusive choice is one Tab stop of radio
// buttons that the arrow keys move along.

#include "kit/AccentPicker.h"
#include "kit/AccentStore.h"
#include "kit/CorvoTheme.h"
#include "kit/FieldBox.h"
#include "kit/ListAccessible.h"
#include "kit/PlainWidgetAccessible.h"
#include "tests/keyboard/Keys.h"

#include <QAccessible>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

// The nodes among the lists, their rows, the field and its frame that report the focus.
QStringList focusedNodes(const std::vector<QWidget*>& widgets) {
    // The result follows the order of `widgets`, with a list's own node before its rows. A focused
    // row is written as list name and row text, such as "sidebar/webshop", so a row can be told
    // from its list.
    QStringList found;
    for (QWidget* widget : widgets) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (accessible->state().focused)
            found << widget->objectName();
        // Only lists have their children searched; for the field and its frame the node itself is
        // all that counts.
        if (!qobject_cast<QListView*>(widget))
            continue;
        for (int i = 0; i < accessible->childCount(); ++i)
            if (accessible->child(i)->state().focused)
                found << widget->objectName() + QLatin1Char('/') +
                             accessible->child(i)->text(QAccessible::Name);
    }
    return found;
}

// Both lists get a current row before the focus moves, so a row that reported the focus merely for
// being current would show up as an extra entry. Each comparison is with the whole result, which
// catches a second focused node as well as a missing one.
TEST(AccessibleFocus, OnlyTheCurrentRowOfTheListWithTheFocusReportsIt) {
    // Qt keeps the accessible interface it first makes for a widget, so this comes before any node
    // is queried.
    kit::installListAccessibility();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QStringListModel projects{{"shared", "webshop"}};
    QStringListModel secrets{{"API_KEY", "DB_URL"}};
    auto* sidebar = new QListView;
    sidebar->setObjectName("sidebar");
    sidebar->setModel(&projects);
    auto* list = new QListView;
    list->setObjectName("list");
    list->setModel(&secrets);
    auto* search = new QLineEdit;
    search->setObjectName("search");
    // The field's frame hands its focus to the field.
    auto* box = new kit::FieldBox(search, kit::FieldBox::fieldInsets());
    box->setObjectName("box");
    for (QWidget* widget : std::initializer_list<QWidget*>{box, sidebar, list})
        layout->addWidget(widget);
    sidebar->setCurrentIndex(projects.index(1));
    list->setCurrentIndex(secrets.index(0));
    window.show();
    // A widget has the keyboard focus only while its window is active, so the focus checks below
    // would fail without this wait.
    ASSERT_TRUE(becomesActive(&window));
    const std::vector<QWidget*> widgets{box, search, sidebar, list};

    search->setFocus();
    ASSERT_TRUE(eventually([&] { return search->hasFocus(); }));
    EXPECT_EQ(focusedNodes(widgets), QStringList{"search"});

    sidebar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return sidebar->hasFocus(); }));
    EXPECT_EQ(focusedNodes(widgets), QStringList{"sidebar/webshop"});

    // The widgets entered the layout as box, sidebar, list, so Tab from the sidebar is expected to
    // reach the list.
    pressKey(Qt::Key_Tab);
    ASSERT_TRUE(eventually([&] { return list->hasFocus(); }));
    EXPECT_EQ(focusedNodes(widgets), QStringList{"list/API_KEY"});
    // The focus stays in the same widget and only the current row moves, from 0 to 1, so there is
    // nothing to wait for.
    pressKey(Qt::Key_Down);
    EXPECT_EQ(focusedNodes(widgets), QStringList{"list/DB_URL"});

    // A list without a current row has the focus itself.
    list->setCurrentIndex({});
    EXPECT_EQ(focusedNodes(widgets), QStringList{"list"});
}

// Every node under `node` that reports the focus, by role and name.
void collectFocused(QAccessibleInterface* node, QStringList& found) {
    // The role is written as its enum number, which is why the expected text below is built from
    // QAccessible::PushButton in the same way.
    if (node->state().focused)
        found << QStringLiteral("%1 '%2'").arg(node->role()).arg(node->text(QAccessible::Name));
    // Goes through the whole tree, each node before its children. A child may be null and is
    // skipped, but the node passed in first must not be.
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i))
            collectFocused(child, found);
}

// The search starts at the alert itself, so a button box or dialog that reported the focus
// alongside the button would add an entry and fail the comparison.
TEST(AccessibleFocus, AnAlertsButtonBoxLeavesTheFocusToItsButton) {
    kit::installPlainWidgetAccessibility();
    QMessageBox alert{QMessageBox::Warning, "Nothing to import", "The file holds no variables.",
                      QMessageBox::Ok};
    // open() returns at once, whereas exec() would hold the test in its own event loop until the
    // alert closed.
    alert.open();
    ASSERT_TRUE(becomesActive(&alert));
    QAbstractButton* ok = alert.button(QMessageBox::Ok);
    ASSERT_TRUE(eventually([&] { return ok->hasFocus(); }));
    QStringList focused;
    collectFocused(QAccessible::queryAccessibleInterface(&alert), focused);
    EXPECT_EQ(focused, QStringList{QStringLiteral("%1 'OK'").arg(QAccessible::PushButton)});
}

// Finds the checked swatch, shows that Tab reaches it alone, moves the choice by one arrow key,
// and then shows that the Tab stop has moved along with the choice.
TEST(AccessibleFocus, TheAccentsAreOneTabStopOfRadioButtonsThatTheArrowKeysChoose) {
    // Keeps the stored accent out of the user's own settings. It is declared before `settings` so
    // that the folder still exists when QSettings writes its last changes on destruction.
    QTemporaryDir folder;
    QSettings settings{folder.filePath("settings.ini"), QSettings::IniFormat};
    kit::AccentStore store{settings};
    kit::CorvoTheme theme{store, kit::Accent::starlight()};
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Before"));
    auto* picker = new kit::AccentPicker(store, kit::Accent::presets());
    auto* after = new QPushButton(QStringLiteral("After"));
    for (QWidget* widget : std::initializer_list<QWidget*>{before, picker, after})
        layout->addWidget(widget);
    theme.apply(&window);
    window.show();
    ASSERT_TRUE(becomesActive(&window));
    const auto& swatches = picker->swatches();
    ASSERT_GE(swatches.size(), 3u);
    QAbstractButton* chosen = nullptr;
    for (QAbstractButton* swatch : swatches) {
        EXPECT_EQ(QAccessible::queryAccessibleInterface(swatch)->role(), QAccessible::RadioButton);
        if (swatch->isChecked())
            chosen = swatch;
    }
    // A fatal check, because the steps below dereference the swatch.
    ASSERT_NE(chosen, nullptr);

    before->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return before->hasFocus(); }));
    // The walk starts from Before, which is not counted itself: the two stops are the checked
    // swatch and After.
    const std::vector<QPointer<QWidget>> stops = tabStops(&window);
    ASSERT_EQ(stops.size(), 2u) << "Before, then one swatch, then After";
    EXPECT_EQ(stops[0], chosen);
    EXPECT_EQ(stops[1], after);

    chosen->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return chosen->hasFocus(); }));
    // Picks a neighbour that exists whichever swatch is checked. With five swatches and the choice
    // at 0, Right leads to 1; with the choice at 4, the last, Left leads to 3.
    const auto at = std::find(swatches.begin(), swatches.end(), chosen) - swatches.begin();
    const bool last = static_cast<std::size_t>(at) + 1 == swatches.size();
    QAbstractButton* next = swatches[last ? at - 1 : at + 1];
    pressKey(last ? Qt::Key_Left : Qt::Key_Right);
    ASSERT_TRUE(eventually([&] { return next->hasFocus(); }));
    EXPECT_TRUE(next->isChecked());
    EXPECT_FALSE(chosen->isChecked());
    // Swatches and presets share their order, so one index finds both the button and the accent
    // whose id must have been stored.
    EXPECT_EQ(store.storedID(), kit::Accent::presets()[last ? at - 1 : at + 1].id);

    // Tab from Before now stops on the newly chosen swatch alone.
    before->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return before->hasFocus(); }));
    const std::vector<QPointer<QWidget>> again = tabStops(&window);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0], next);
}

} // namespace
} // namespace orrindel::testing
