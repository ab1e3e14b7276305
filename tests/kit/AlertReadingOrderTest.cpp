// An alert as a screen reader walks it: its text, its message, then its buttons, the order they
// show in, whenever the message was given.

#include "kit/AlertReadingOrder.h"
#include "tests/app/support/AccessibilityGaps.h"

#include <QAccessible>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace orrindel::kit {
namespace {

// The names a screen reader reads in the alert, in its order; a group reads its first part.
QStringList readOut(QMessageBox& box) {
    QStringList said;
    QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(&box);
    for (int i = 0; i < alert->childCount(); ++i) {
        QAccessibleInterface* child = alert->child(i);
        QString name = child->text(QAccessible::Name);
        if (name.isEmpty() && child->childCount() > 0)
            name = child->child(0)->text(QAccessible::Name);
        if (!name.isEmpty())
            said << name;
    }
    return said;
}

TEST(AlertReadingOrder, TheTextAndMessageAreReadBeforeTheButtons) {
    for (bool messageAfter : {false, true}) {
        QMessageBox box;
        box.setText("Delete API_KEY?");
        if (!messageAfter)
            box.setInformativeText("It stays in Recently Deleted.");
        box.addButton("Delete", QMessageBox::DestructiveRole);
        readInScreenOrder(&box);
        if (messageAfter)
            box.setInformativeText("It stays in Recently Deleted.");
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, 30'000));
        EXPECT_EQ(readOut(box),
                  (QStringList{"Delete API_KEY?", "It stays in Recently Deleted.", "Delete"}))
            << (messageAfter ? "the message given later" : "the message given first");
        EXPECT_TRUE(testing::alertOrderGaps(&box).empty());
    }
}

} // namespace
} // namespace orrindel::kit
