// The main window's search field on the display: text a screen reader sets searches, Escape in
// the field clears it, and its clear button has a name.

#include "app/main/MainWindow.h"
#include "app/main/SecretList.h"
#include "app/main/SecretListModel.h"
#include "app/selection/SelectionModel.h"
#include "tests/app/editor/EditorFixture.h"
#include "tests/app/support/AccessibilityGaps.h"
#include "tests/keyboard/Keys.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

class SearchFieldKeys : public EditorFixture {};

TEST_F(SearchFieldKeys, SearchSetThroughTheAccessibilityInterfaceSearchesAndEscapeClears) {
    addSecret("my-app", "API_KEY");
    addSecret("my-app", "DB_URL");
    showProject("my-app");
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window(), 30'000));
    QLineEdit* search = window().searchField();
    setTextAccessibly(search, QStringLiteral("DB"));
    EXPECT_EQ(model->selection().search(), "DB");
    ASSERT_TRUE(
        eventually([&] { return window().secretList()->rows()->summaries().size() == 1u; }));

    pressKey(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(eventually([&] { return search->hasFocus(); }));
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(search->text(), "");
    EXPECT_EQ(model->selection().search(), "");

    bool clearNamed = false;
    for (auto* button : search->findChildren<QToolButton*>())
        clearNamed = clearNamed || accessibleName(button) == "Clear";
    EXPECT_TRUE(clearNamed);
}

} // namespace
} // namespace orrindel::testing
