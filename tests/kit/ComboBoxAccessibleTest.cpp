// What a screen reader reads as the kit's combo box's value: Qt 6.4's bridge passes no value of a
// combo box on this desktop, so the box's text is its chosen text, whole, and the text answers
// every question at once, also at and past its ends.

#include "kit/ComboBoxAccessible.h"
#include "kit/ElidedComboBox.h"

#include <QAccessible>
#include <QTest>

#include <algorithm>
#include <climits>

#include <gtest/gtest.h>

namespace orrindel::kit {
namespace {

// Far wider than the 140 pixels the box is given below, so the box has to shorten it on screen.
const QString kLong = QStringLiteral("a-project-name-far-too-long-for-the-box-to-show-it-whole");

class ComboBoxAccessibleTest : public ::testing::Test {
  protected:
    // The box is already built and filled when the window is shown, and the tests start once the
    // window is exposed. A constructor cannot use ASSERT, which returns from the function, so a
    // window that never appears is reported with EXPECT.
    ComboBoxAccessibleTest() {
        box->addItems({QStringLiteral("webshop"), QStringLiteral("billing two"), kLong});
        box->setFixedWidth(140);
        window.resize(300, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QAccessibleTextInterface* text() {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
        return accessible ? accessible->textInterface() : nullptr;
    }
    // The replacement text keeps a missing text interface apart from an empty text, which is the
    // right answer for a cleared box.
    QString whole() {
        QAccessibleTextInterface* found = text();
        return found ? found->text(0, found->characterCount()) : QStringLiteral("(no text)");
    }

    QWidget window;
    // Declared after the window because it takes it as its parent; the window also deletes it.
    ElidedComboBox* box = new ElidedComboBox(&window);
};

TEST_F(ComboBoxAccessibleTest, ItsTextIsTheChosenTextWholeAndFollowsTheChoice) {
    box->setAccessibleName(QStringLiteral("Project"));
    // The order goes from a short text to the long one and back to a middle one, so text left over
    // from an earlier choice would show up.
    for (int index : {0, 2, 1}) {
        box->setCurrentIndex(index);
        EXPECT_EQ(whole(), box->itemText(index)) << "item " << index;
    }
    box->setCurrentIndex(2);
    // If the name fitted, the next check would not prove that the text is read whole rather than
    // as painted.
    EXPECT_NE(box->shownText(), kLong) << "the long name fits the box: it shows nothing shortened";
    EXPECT_EQ(whole(), kLong);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Project"));
    box->clear();
    EXPECT_EQ(whole(), QString());
    EXPECT_EQ(text()->characterCount(), 0);
}

TEST_F(ComboBoxAccessibleTest, EveryQuestionAboutItsTextIsAnsweredAtAndPastItsEnds) {
    box->setCurrentIndex(1);
    QAccessibleTextInterface* found = text();
    ASSERT_NE(found, nullptr);
    const int count = found->characterCount();
    // "billing two" is 7 letters, a space and 3 letters; the offsets below rest on this length.
    ASSERT_EQ(count, 11);
    const QAccessible::TextBoundaryType boundaries[] = {
        QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
        QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};
    // The extreme values catch arithmetic such as offset + 1 that would overflow, and the others
    // stand on both sides of the two ends.
    for (int offset : {INT_MIN, -2, -1, 0, 4, count - 1, count, count + 1, INT_MAX}) {
        for (QAccessible::TextBoundaryType boundary : boundaries) {
            int start = 0;
            int end = 0;
            const QString at = found->textAtOffset(offset, boundary, &start, &end);
            // A negative start means that there is no such piece, and the text must then be empty.
            // Otherwise the text has to match the range reported with it.
            EXPECT_EQ(at,
                      start < 0 ? QString() : QStringLiteral("billing two").mid(start, end - start))
                << "at " << offset << ", boundary " << boundary;
            // These two calls have no expected value: they just have to return for such offsets.
            found->textBeforeOffset(offset, boundary, &start, &end);
            found->textAfterOffset(offset, boundary, &start, &end);
        }
        // An end far past the text is cut to its length. A start of -1 reads the whole text, and a
        // start of 12 is moved to 11 and reads nothing.
        EXPECT_EQ(found->text(offset, INT_MAX),
                  QStringLiteral("billing two").mid(std::clamp(offset, 0, count)))
            << "from " << offset;
        // Starting from -5 shows whether the call sets both numbers, since an untouched value
        // fails the check below.
        int start = -5;
        int end = -5;
        found->attributes(offset, &start, &end);
        EXPECT_TRUE(start >= 0 && start <= count && start == end) << "attributes at " << offset;
    }
    int start = 0;
    int end = 0;
    // Offset 8 is the t of "two": "billing" takes 0 to 6 and the space is 7.
    EXPECT_EQ(found->textAtOffset(8, QAccessible::WordBoundary, &start, &end),
              QStringLiteral("two"));
    EXPECT_EQ(found->selectionCount(), 0);
    // Even for a point in the middle of the box the answer is -1, meaning no character there.
    EXPECT_EQ(found->offsetAtPoint(box->mapToGlobal(box->rect().center())), -1);
}

} // namespace
} // namespace orrindel::kit
