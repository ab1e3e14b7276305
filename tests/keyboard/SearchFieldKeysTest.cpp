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
#include <QListView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

class SearchFieldKeys : public EditorFixture {};

TEST_F(SearchFieldKeys, SearchSetThroughTheAccessibilityInterfaceSearchesAndEscapeClears) {
    addSecret("my-app", "API_KEY");
    addSecret("my-app", "DB_URL");
    showProject("my-app");
    ASSERT_TRUE(becomesActive(&window()));
    QLineEdit* search = window().searchField();
    // Set through the accessibility interface and not typed, so the field doesn't need the focus
    // yet.
    setTextAccessibly(search, QStringLiteral("DB"));
    EXPECT_EQ(model->selection().search(), "DB");
    // Of the two secrets just DB_URL contains "DB". The model has the search at once, while the
    // rows may follow later.
    ASSERT_TRUE(
        eventually([&] { return window().secretList()->rows()->summaries().size() == 1u; }));

    // Escape clears the search from within the field, so Ctrl+F has to bring the focus there
    // first.
    pressKey(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(eventually([&] { return search->hasFocus(); }));
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(search->text(), "");
    EXPECT_EQ(model->selection().search(), "");

    // The clear button is looked for among the field's tool buttons; one with the right name is
    // enough.
    bool clearNamed = false;
    for (auto* button : search->findChildren<QToolButton*>())
        clearNamed = clearNamed || accessibleName(button) == "Clear";
    EXPECT_TRUE(clearNamed);
}

// Down in the field goes on into the results: the list takes the focus and its first row becomes
// the selection, unless unsaved changes in the editor hold the selection back.
TEST_F(SearchFieldKeys, DownMovesIntoTheResultsAndSelectsTheFirst) {
    // "DB" keeps two of the three, with DB_URL in row 0.
    for (const char* name : {"API_KEY", "DB_URL", "DB_USER"})
        addSecret("my-app", name);
    showProject("my-app");
    ASSERT_TRUE(becomesActive(&window()));
    for (const bool unsaved : {false, true}) {
        SCOPED_TRACE(unsaved ? "with unsaved changes" : "without unsaved changes");
        // API_KEY doesn't match the search, so a selection of DB_URL afterwards can only come from
        // the Down key. This also resets what the first pass selected.
        model->selection().setSelectedSecretIDs({"my-app/API_KEY"});
        QLineEdit* search = window().searchField();
        search->setFocus(Qt::ShortcutFocusReason);
        ASSERT_TRUE(eventually([&] { return search->hasFocus(); }));
        QTest::keyClicks(search, QStringLiteral("DB"));
        QListView* list = window().secretList()->list();
        ASSERT_TRUE(eventually([&] { return list->model()->rowCount() == 2; }));
        // Set after the selection and the search are in place, so that it can hold back nothing
        // but the move made by Down.
        model->selection().setDetailHasUnsavedChanges(unsaved);

        pressKey(Qt::Key_Down);
        ASSERT_TRUE(eventually([&] { return list->hasFocus(); }));
        EXPECT_EQ(list->currentIndex().row(), 0);
        if (unsaved) {
            // The held move leaves API_KEY selected and waits as the pending navigation to DB_URL.
            // In the list row 0 is current but not selected, so the view doesn't show a selection
            // the model hasn't made.
            EXPECT_EQ(model->selection().selectedSecretIDs(),
                      std::set<std::string>{"my-app/API_KEY"});
            ASSERT_TRUE(model->selection().pendingNavigation());
            EXPECT_EQ(*model->selection().pendingNavigation(),
                      Navigation::secrets({"my-app/DB_URL"}));
            EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
        } else {
            EXPECT_EQ(model->selection().selectedSecretIDs(),
                      std::set<std::string>{"my-app/DB_URL"});
            EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 1);
        }
        EXPECT_EQ(search->text(), "DB") << "Down doesn't change the search";
        // Cleared before the search is emptied, so that unsaved changes don't hold back what
        // follows.
        model->selection().setDetailHasUnsavedChanges(false);
        model->selection().setSearch("");
    }
}

} // namespace
} // namespace orrindel::testing
