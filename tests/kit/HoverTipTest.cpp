// A tooltip that shows on hover and is not a screen reader's description; without one, the
// widget's own tooltip shows and is described as Qt describes it.

#include "kit/HoverTip.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace orrindel::kit {
namespace {

// What a resting pointer shows over the button.
QString hovered(QPushButton& button) {
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), button.mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(&button, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST(HoverTip, ShowsOnHoverButIsNoDescription) {
    QPushButton button(QStringLiteral("Hide"));
    button.setAccessibleName(QStringLiteral("Hide Get Started"));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);

    button.setToolTip(QStringLiteral("earlier"));
    HoverTip::set(&button, QStringLiteral("Hide Get Started"));
    EXPECT_EQ(hovered(button), "Hide Get Started");
    EXPECT_EQ(HoverTip::of(&button), "Hide Get Started");
    EXPECT_EQ(accessible->text(QAccessible::Description), "");

    // Set again: the new text; emptied: the widget's own tooltip, which describes it.
    HoverTip::set(&button, QStringLiteral("Hide the steps"));
    EXPECT_EQ(hovered(button), "Hide the steps");
    HoverTip::set(&button, QString());
    button.setToolTip(QStringLiteral("Save your changes first"));
    EXPECT_EQ(hovered(button), "Save your changes first");
    EXPECT_EQ(accessible->text(QAccessible::Description), "Save your changes first");
    QToolTip::hideText();
}

} // namespace
} // namespace orrindel::kit
