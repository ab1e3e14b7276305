// A field's prompt: drawn as Qt draws a placeholder, gone once something is typed, and never
// offered to a screen reader as the field's description.

#include "kit/PromptLineEdit.h"

#include <QAccessible>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orrindel::kit {
namespace {

TEST(PromptLineEdit, ShowsItsPromptWhereAPlaceholderShowsButDoesNotDescribeTheField) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new PromptLineEdit;
    auto* placeholder = new QLineEdit;
    auto* bare = new PromptLineEdit;
    for (QLineEdit* each :
         {static_cast<QLineEdit*>(field), placeholder, static_cast<QLineEdit*>(bare)}) {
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

    field->setText(QStringLiteral("A"));
    bare->setText(QStringLiteral("A"));
    EXPECT_EQ(field->grab().toImage(), bare->grab().toImage()) << "the prompt stays over the text";
}

} // namespace
} // namespace orrindel::kit
