// A field's prompt: drawn as Qt draws a placeholder, gone once something is typed, and never
// offered to a screen reader as the field's description.

#include "kit/PromptLineEdit.h"

#include <QAccessible>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orrindel::kit {
namespace {

// Compares pictures of three fields alike in all but their prompt: one with a prompt, one with
// Qt's placeholder and one with neither. Differing from the bare field proves the prompt is drawn;
// matching the placeholder field proves where and how.
TEST(PromptLineEdit, ShowsItsPromptWhereAPlaceholderShowsButDoesNotDescribeTheField) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new PromptLineEdit;
    auto* placeholder = new QLineEdit;
    auto* bare = new PromptLineEdit;
    // The casts give the list one element type; PromptLineEdit and QLineEdit pointers together
    // would not deduce one.
    for (QLineEdit* each :
         {static_cast<QLineEdit*>(field), placeholder, static_cast<QLineEdit*>(bare)}) {
        // A focused field draws a caret and a focus frame, which would make the pictures differ
        // for reasons other than the prompt.
        each->setFocusPolicy(Qt::NoFocus);
        each->setFixedSize(200, 28);
        layout->addWidget(each);
    }
    field->setPrompt(QStringLiteral("NAME"));
    field->setAccessibleName(QStringLiteral("Name"));
    placeholder->setPlaceholderText(QStringLiteral("NAME"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Name");
    EXPECT_EQ(accessible->text(QAccessible::Description), "") << "the prompt is no description";

    const QImage prompted = field->grab().toImage();
    EXPECT_NE(prompted, bare->grab().toImage()) << "the prompt isn't drawn";
    EXPECT_EQ(prompted, placeholder->grab().toImage()) << "the prompt isn't where a placeholder is";

    // Both fields hold the same text, so a prompt that stayed would be the only difference between
    // the pictures.
    field->setText(QStringLiteral("A"));
    bare->setText(QStringLiteral("A"));
    EXPECT_EQ(field->grab().toImage(), bare->grab().toImage()) << "the prompt stays over the text";
}

// A search field's icons: the prompt starts after the leading one, where the placeholder does.
TEST(PromptLineEdit, ShowsItsPromptWhereAPlaceholderShowsBesideTheFieldsIcons) {
    struct Case {
        const char* name;
        bool leadingIcon;
        bool clearButton;
    } cases[] = {
        {"a leading icon", true, false},
        {"the clear button", false, true},
        {"both", true, true},
    };
    // Filled with one solid color so the icon really is drawn and takes up its place in both
    // fields.
    QPixmap icon(16, 16);
    icon.fill(Qt::darkGray);
    // Each case has its own window, which deletes its fields at the end of the pass, so no icon or
    // button carries over to the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new PromptLineEdit;
        auto* placeholder = new QLineEdit;
        for (QLineEdit* each : {static_cast<QLineEdit*>(field), placeholder}) {
            each->setFocusPolicy(Qt::NoFocus);
            each->setFixedSize(240, 28);
            // Both fields get the same icon and clear button, so their text areas shrink alike and
            // a prompt placed without regard to them shows up as a difference.
            if (c.leadingIcon)
                each->addAction(QIcon(icon), QLineEdit::LeadingPosition);
            each->setClearButtonEnabled(c.clearButton);
            layout->addWidget(each);
        }
        field->setPrompt(QStringLiteral("Search All Projects"));
        placeholder->setPlaceholderText(QStringLiteral("Search All Projects"));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(field->grab().toImage(), placeholder->grab().toImage())
            << "the prompt isn't where a placeholder is";
        EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description), "");
    }
}

} // namespace
} // namespace orrindel::kit
