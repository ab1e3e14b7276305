/*
 * Checks that a copied secret leaves the clipboard after its delay or at quit, and that text put
 * there later by someone else survives. The tests drive a fake clock and fake deadlines by hand,
 * and compare the change count remembered for our copy with the generation of the fake clipboard.
 * Ownership rests on that number.
 */
#include "app/model/ConcealedClipboard.h"
#include "tests/app/support/FakeDeadlines.h"
#include "tests/app/support/FakeServices.h"

#include <gtest/gtest.h>

#include <memory>

namespace orrindel::testing {
namespace {

class ConcealedClipboardTest : public ::testing::Test {
  public:
    // Members are built in the order they are declared: deadlines reads the clock, and concealed
    // takes board and deadlines, so it has to stay last.
    ConcealedClipboardTest()
        : clock(std::make_shared<fakes::FakeClock>()),
          deadlines(std::make_shared<fakes::FakeDeadlines>(*clock)),
          board(std::make_shared<fakes::FakeClipboard>()), concealed(board, deadlines) {}

    void pass(double seconds) {
        // The clock must move first, since fireDue judges what is due by the new time.
        clock->advance(seconds);
        deadlines->fireDue();
    }

    std::shared_ptr<fakes::FakeClock> clock;
    std::shared_ptr<fakes::FakeDeadlines> deadlines;
    std::shared_ptr<fakes::FakeClipboard> board;
    ConcealedClipboard concealed;
};

TEST_F(ConcealedClipboardTest, TheCopyIsConcealedAndClearedAfterItsDelay) {
    concealed.copyConcealed(QStringLiteral("s3cret"), 60);
    EXPECT_EQ(board->text(), QStringLiteral("s3cret"));
    EXPECT_TRUE(board->concealed());
    EXPECT_EQ(concealed.concealedChangeCount(), board->generation());
    // 59.9 s is still inside the delay; the next 0.1 s reaches 60 and the timer clears.
    pass(59.9);
    EXPECT_EQ(board->text(), QStringLiteral("s3cret"));
    pass(0.1);
    EXPECT_FALSE(board->text());
    EXPECT_FALSE(concealed.concealedChangeCount());
}

TEST_F(ConcealedClipboardTest, ASleepLongerThanTheDelayClearsOnWaking) {
    concealed.copyConcealed(QStringLiteral("s3cret"), 60);
    pass(3600);
    EXPECT_FALSE(board->text());
}

TEST_F(ConcealedClipboardTest, WhatAnotherProgramCopiedIsNeverCleared) {
    concealed.copyConcealed(QStringLiteral("s3cret"), 60);
    pass(20);
    board->copyFromOtherProgram(QStringLiteral("their text"));
    // Now at 80 s, past the timer's 60. The other program's copy raised the generation, so the
    // timer finds a copy that isn't ours.
    pass(60);
    EXPECT_EQ(board->text(), QStringLiteral("their text"));
    const auto generation = board->generation();
    concealed.clearConcealedCopyAtQuit();
    EXPECT_EQ(board->text(), QStringLiteral("their text"));
    // An equal generation shows that quitting didn't write to the clipboard at all, not merely
    // that the text looks the same.
    EXPECT_EQ(board->generation(), generation);
}

TEST_F(ConcealedClipboardTest, EachTimerClearsOnlyItsOwnCopy) {
    concealed.copyConcealed(QStringLiteral("first"), 60);
    pass(30);
    // Copied at 30 s, so it is due at 90 s, while the first copy's timer still runs at 60 s.
    concealed.copyConcealed(QStringLiteral("second"), 60);
    const auto second = board->generation();
    pass(30); // the first copy's timer
    EXPECT_EQ(board->text(), QStringLiteral("second"));
    EXPECT_EQ(concealed.concealedChangeCount(), second);
    pass(30); // the second's
    EXPECT_FALSE(board->text());
    EXPECT_FALSE(concealed.concealedChangeCount());
}

TEST_F(ConcealedClipboardTest, QuittingClearsOurCopyOnce) {
    concealed.copyConcealed(QStringLiteral("s3cret"), 60);
    pass(10);
    concealed.clearConcealedCopyAtQuit();
    EXPECT_FALSE(board->text());
    EXPECT_FALSE(concealed.concealedChangeCount());
    board->copyFromOtherProgram(QStringLiteral("later"));
    // This reaches 70 s, past the 60 s of the cleared copy, whose timer must not take the later
    // text.
    pass(60);
    EXPECT_EQ(board->text(), QStringLiteral("later"));
}

TEST_F(ConcealedClipboardTest, QuittingAfterTheTimerClearedTouchesNothing) {
    concealed.copyConcealed(QStringLiteral("s3cret"), 60);
    pass(60);
    const auto generation = board->generation();
    concealed.clearConcealedCopyAtQuit();
    EXPECT_EQ(board->generation(), generation);
}

TEST_F(ConcealedClipboardTest, WithoutAClipboardNothingHappens) {
    ConcealedClipboard none(nullptr, deadlines);
    none.copyConcealed(QStringLiteral("s3cret"), 60);
    EXPECT_FALSE(none.concealedChangeCount());
    // With no clipboard there is nothing to clear, so no timer may be left behind either.
    EXPECT_EQ(deadlines->pending(), 0);
    none.clearConcealedCopyAtQuit();
}

TEST(ConcealedClipboardHelp, NamesTheDelay) {
    EXPECT_EQ(copyConcealedHelp(), "Copies the value. The clipboard clears after 60 seconds.");
}

} // namespace
} // namespace orrindel::testing
