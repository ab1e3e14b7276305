/*
 * Checks the button that copies something and then shows a check mark for a while. The fixture
 * replaces both things the button waits for: the copy action only stores its Done callback in a
 * list, and time passes when the scheduler is advanced. A test can therefore answer copies late,
 * in its own order or with a failure, and step to just before and after the end of the mark.
 */
#include "kit/CopyButton.h"
#include "tests/kit/ManualScheduler.h"

#include <gtest/gtest.h>

namespace orrindel::kit {
namespace {

// A copy whose answer the test gives when it likes, as an authentication dialog would.
class CopyButtonTest : public ::testing::Test {
  protected:
    testing::ManualScheduler scheduler;
    std::vector<CopyButton::Done> waiting;
    // The action writes to the list above through this, so the list is declared before the button
    // and outlives it.
    CopyButton button{"Copy the value", [this](CopyButton::Done done) { waiting.push_back(done); },
                      testing::delayOn(scheduler)};

    void copyAnswering(bool copied) {
        button.click();
        ASSERT_FALSE(waiting.empty());
        auto done = waiting.back();
        // Removed before it is called, so an answered copy is not left among the waiting ones.
        waiting.pop_back();
        done(copied);
    }
};

TEST_F(CopyButtonTest, ShowsTheCheckMarkForOneAndAHalfSeconds) {
    EXPECT_EQ(button.symbolName(), "doc.on.doc");
    EXPECT_EQ(button.accessibleName(), "Copy");
    EXPECT_EQ(button.toolTip(), "Copy the value");
    copyAnswering(true);
    EXPECT_TRUE(button.copied());
    EXPECT_EQ(button.symbolName(), "checkmark");
    EXPECT_EQ(button.accessibleName(), "Copied");
    scheduler.advance(1.49);
    EXPECT_TRUE(button.copied());
    scheduler.advance(0.01);
    EXPECT_FALSE(button.copied());
    EXPECT_EQ(button.accessibleName(), "Copy");
}

TEST_F(CopyButtonTest, ASecondCopyRestartsThePeriod) {
    copyAnswering(true);
    scheduler.advance(1.0);
    copyAnswering(true);
    // The first mark would have ended at 1.5 seconds. At 2.0 the second is 1.0 old, and it ends at
    // 2.5.
    scheduler.advance(1.0);
    EXPECT_TRUE(button.copied()) << "the first period was not cancelled";
    scheduler.advance(0.5);
    EXPECT_FALSE(button.copied());
    EXPECT_EQ(scheduler.pending(), 0);
}

TEST_F(CopyButtonTest, AFailedCopyLeavesAShownMarkOnItsOwnTimer) {
    copyAnswering(true);
    scheduler.advance(1.0);
    copyAnswering(false);
    // The failure at 1.0 neither ends the mark nor renews it: it goes at 1.5 seconds, counted from
    // the successful copy.
    scheduler.advance(0.5);
    EXPECT_FALSE(button.copied());
}

TEST_F(CopyButtonTest, AFailedCopyShowsNoMark) {
    copyAnswering(false);
    EXPECT_FALSE(button.copied());
    EXPECT_EQ(scheduler.pending(), 0);
}

TEST_F(CopyButtonTest, StaysUsableWhileACopyWaits) {
    button.click();
    button.click();
    ASSERT_EQ(waiting.size(), 2u);
    waiting[0](true);
    scheduler.advance(1.0);
    // The second answer comes 1.0 second after the first and starts the period again, so the mark
    // is still there at 2.0.
    waiting[1](true);
    scheduler.advance(1.0);
    EXPECT_TRUE(button.copied());
}

TEST(CopyButton, AnAnswerAfterTheButtonIsGoneIsIgnored) {
    testing::ManualScheduler scheduler;
    CopyButton::Done late;
    {
        CopyButton button(
            "Copy", [&](CopyButton::Done done) { late = done; }, testing::delayOn(scheduler));
        button.click();
    }
    // The button no longer exists here. The late answer has to be harmless and must not start a
    // timer.
    late(true);
    EXPECT_EQ(scheduler.pending(), 0);
}

} // namespace
} // namespace orrindel::kit
