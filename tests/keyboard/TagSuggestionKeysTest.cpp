// The tag field's suggestions on the display, driven by real keys (through the X server): Tab
// reaches them right after the field, Down moves into them and walks them, Up from the first goes
// back to the field, Return takes the one with the focus and leaves the keyboard in the field, and
// Escape closes them without leaving editing; each suggestion the keyboard reaches is what a screen
// reader finds focused, by its name.

#include "app/editor/SecretDetail.h"
#include "app/editor/TagField.h"
#include "tests/app/editor/EditorFixture.h"
#include "tests/keyboard/Keys.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

class TagSuggestionKeys : public EditorFixture {
  protected:
    void SetUp() override {
        if (!hasXdotool())
            GTEST_SKIP() << "needs xdotool";
        addSecret("my-app", "API_KEY");
        addSecret("my-app", "DB_URL", {"preview", "prod", "staging"});
        showProject("my-app");
        selectSecret("my-app/API_KEY");
        ASSERT_TRUE(becomesActive(&window()));
        ASSERT_TRUE(eventually([&] { return pane() != nullptr; }));
        detail = pane();
        detail->editButton()->click();
        ASSERT_TRUE(detail->isEditing());
        tags = detail->tagField();
        field = tags->inputField();
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(eventually([&] { return field->hasFocus(); }));
        keys({"p", "r"});
        ASSERT_TRUE(eventually([&] {
            return shown() == QStringList({"preview", "prod"});
        })) << shown().join(", ").toStdString();
    }

    // Presses the keys (xdotool's names) through the display; true once the window has them.
    bool keys(const QStringList& names) {
        const int before = arrived.count();
        QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"),
                              QStringLiteral("40")};
        arguments << names;
        if (!xdotool(arguments))
            return false;
        return eventually([&] { return arrived.count() >= before + names.size(); });
    }
    // The suggestions on screen, in their order.
    QStringList shown() const {
        QStringList texts;
        for (QPushButton* button : tags->suggestionButtons())
            if (button->isVisible())
                texts << button->text();
        return texts;
    }
    QPushButton* suggestion(const QString& text) const {
        for (QPushButton* button : tags->suggestionButtons())
            if (button->isVisible() && button->text() == text)
                return button;
        return nullptr;
    }
    // What a screen reader finds where the keyboard is: the role and name of the one node
    // focused, "none" when the focus widget's node reports no focus.
    static std::string heardFocused() {
        QWidget* focused = QApplication::focusWidget();
        QAccessibleInterface* node =
            focused ? QAccessible::queryAccessibleInterface(focused) : nullptr;
        if (!node || !node->state().focused)
            return "none";
        const char* role = node->role() == QAccessible::Button         ? "button"
                           : node->role() == QAccessible::EditableText ? "text"
                                                                       : "other";
        return std::string(role) + " " + node->text(QAccessible::Name).toStdString();
    }

    KeysArrived arrived;
    SecretDetail* detail = nullptr;
    TagField* tags = nullptr;
    QLineEdit* field = nullptr;
};

TEST_F(TagSuggestionKeys, TabReachesTheSuggestionsRightAfterTheField) {
    ASSERT_TRUE(keys({"Tab"}));
    EXPECT_TRUE(eventually([&] { return suggestion("preview")->hasFocus(); })) << heardFocused();
    ASSERT_TRUE(keys({"Tab"}));
    EXPECT_TRUE(eventually([&] { return suggestion("prod")->hasFocus(); })) << heardFocused();
    ASSERT_TRUE(keys({"shift+Tab", "shift+Tab"}));
    EXPECT_TRUE(eventually([&] { return field->hasFocus(); })) << heardFocused();
}

TEST_F(TagSuggestionKeys, DownWalksTheSuggestionsAndUpFromTheFirstGoesBackToTheField) {
    struct Step {
        const char* key;
        const char* heard;
    };
    const Step walk[] = {
        {"Down", "button preview"}, {"Down", "button prod"}, {"Down", "button prod"},
        {"Up", "button preview"},   {"Up", "text Tags"},     {"Down", "button preview"},
    };
    for (const Step& step : walk) {
        ASSERT_TRUE(keys({step.key}));
        EXPECT_TRUE(eventually([&] { return heardFocused() == step.heard; }))
            << step.key << ": " << heardFocused() << " instead of " << step.heard;
    }
    EXPECT_EQ(field->text(), "pr") << "walking the suggestions changed the typed text";
    // Back in the field, the next letter goes after the typed text, replacing none of it.
    ASSERT_TRUE(keys({"Up", "o"}));
    EXPECT_TRUE(eventually([&] { return field->text() == "pro"; })) << field->text().toStdString();
    EXPECT_TRUE(tags->entry().tags.empty());
}

TEST_F(TagSuggestionKeys, ReturnTakesTheSuggestionAndLeavesTheKeyboardInTheField) {
    for (const char* taking : {"Return", "KP_Enter"}) {
        SCOPED_TRACE(taking);
        if (!tags->entry().tags.empty()) {
            keys({"p", "r"});
            ASSERT_TRUE(eventually([&] { return shown() == QStringList({"preview"}); }));
        }
        const QString wanted = tags->entry().tags.empty() ? "prod" : "preview";
        ASSERT_TRUE(keys(wanted == "prod" ? QStringList{"Down", "Down"} : QStringList{"Down"}));
        ASSERT_TRUE(
            eventually([&] { return suggestion(wanted) && suggestion(wanted)->hasFocus(); }));
        ASSERT_TRUE(keys({taking}));
        EXPECT_TRUE(eventually([&] { return heardFocused() == "text Tags"; })) << heardFocused();
        EXPECT_TRUE(std::count(tags->entry().tags.begin(), tags->entry().tags.end(),
                               wanted.toStdString()) == 1);
        EXPECT_EQ(field->text(), QString());
        EXPECT_TRUE(detail->isEditing()) << "the key left editing";
    }
}

TEST_F(TagSuggestionKeys, EscapeClosesTheSuggestionsAndLeavesEditingAlone) {
    // From a suggestion and from the field.
    for (const QStringList& closing : {QStringList{"Down", "Escape"}, QStringList{"Escape"}}) {
        SCOPED_TRACE(closing.join(" ").toStdString());
        // A window's Escape that took the key over would block its release behind a question.
        keys(closing);
        EXPECT_TRUE(eventually([&] { return shown().isEmpty(); })) << "still open";
        EXPECT_TRUE(eventually([&] { return heardFocused() == "text Tags"; })) << heardFocused();
        EXPECT_TRUE(detail->isEditing()) << "Escape left editing while the suggestions showed";
        ASSERT_TRUE(keys({"Down"}));
        EXPECT_TRUE(field->hasFocus()) << "Down moved into closed suggestions";
        // The next letter opens them again.
        ASSERT_TRUE(keys({"o"}));
        ASSERT_TRUE(eventually([&] { return shown() == QStringList({"prod"}); }));
        ASSERT_TRUE(keys({"BackSpace"}));
        ASSERT_TRUE(eventually([&] { return shown() == QStringList({"preview", "prod"}); }));
    }
    // With none showing, Escape leaves editing as before.
    ASSERT_TRUE(keys({"Escape", "BackSpace", "BackSpace"}));
    ASSERT_TRUE(eventually([&] { return field->text().isEmpty(); }));
    ASSERT_TRUE(keys({"Escape"}));
    EXPECT_TRUE(eventually([&] { return !detail->isEditing(); }));
}

} // namespace
} // namespace orrindel::testing
