/*
 * Checks the window in which a secret can be used without asking the owner again. A request inside
 * the window is granted at once and moves its end to 300 seconds from then; outside it the owner
 * is asked, and a success opens a new window with a deadline that locks it. Locking ends the
 * window and raises a generation that is signalled to listeners. The fake authenticator can hold
 * its answers, which lets a test lock, ask again or destroy the unlocker while a prompt is open.
 */
#include "app/model/Unlocker.h"
#include "tests/app/support/FakeDeadlines.h"
#include "tests/app/support/FakeServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orrindel::testing {
namespace {

class UnlockerTest : public ::testing::Test {
  public:
    UnlockerTest()
        : clock(std::make_shared<fakes::FakeClock>()),
          deadlines(std::make_shared<fakes::FakeDeadlines>(*clock)),
          owner(std::make_shared<fakes::FakeAuthenticator>()),
          unlocker(
              [owner = owner](const std::string& reason, std::function<void(bool)> done) {
                  // The callback is handed on as it is, so a held prompt keeps it until finish is
                  // called.
                  owner->authenticate(reason, std::move(done));
              },
              clock, deadlines) {}

    // The answer of one request; empty while the owner is still being asked.
    std::shared_ptr<std::optional<bool>> request(const std::string& reason = "copy API_KEY") {
        // Shared with the callback, because a held answer arrives after this function has
        // returned.
        auto answer = std::make_shared<std::optional<bool>>();
        unlocker.authenticate(reason, [answer](bool granted) { *answer = granted; });
        return answer;
    }
    // Time passes with the computer awake or asleep: boot time counts both.
    void pass(double seconds) {
        clock->advance(seconds);
        // Runs the timers that the new time has made due; a test that only advances the clock
        // leaves them waiting.
        deadlines->fireDue();
    }
    int asked() const { return static_cast<int>(owner->reasons.size()); }

    std::shared_ptr<fakes::FakeClock> clock;
    std::shared_ptr<fakes::FakeDeadlines> deadlines;
    std::shared_ptr<fakes::FakeAuthenticator> owner;
    Unlocker unlocker;
};

TEST_F(UnlockerTest, ASuccessOpensAWindowThatEachUseMoves) {
    EXPECT_EQ(*request("copy API_KEY"), true);
    EXPECT_EQ(owner->reasons, (std::vector<std::string>{"copy API_KEY"}));

    pass(200);
    EXPECT_EQ(*request("reveal TOKEN"), true);
    EXPECT_EQ(asked(), 1) << "no second prompt inside the window";
    // Counted from the second use, 200 s after the first: the end moves from 300 to 500.
    EXPECT_EQ(unlocker.unlockedUntil(), clock->bootTime() + 300);

    // Without the move the window would have closed at 300, and this request would prompt.
    pass(250); // 450 s after the first success, 250 s after the second
    EXPECT_EQ(*request(), true);
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(unlocker.lockGeneration(), 0);
}

TEST_F(UnlockerTest, ThreeHundredSecondsAfterTheLastSuccessItLocksAndAsksAgain) {
    request();
    pass(299);
    EXPECT_TRUE(unlocker.isUnlocked());
    EXPECT_EQ(unlocker.lockGeneration(), 0);
    // 301 s after the success, one past the end: the timer has run and raised the generation to 1.
    pass(2);
    EXPECT_FALSE(unlocker.isUnlocked());
    EXPECT_FALSE(unlocker.unlockedUntil());
    EXPECT_EQ(unlocker.lockGeneration(), 1);
    EXPECT_EQ(*request(), true);
    EXPECT_EQ(asked(), 2);
}

TEST_F(UnlockerTest, AComputerThatSleptPastTheWindowAsksAgainBeforeItsTimerRuns) {
    request();
    clock->advance(301); // asleep: no timer has run yet
    // The state follows the clock and not the timer, otherwise the time between waking and the
    // timer's run would still count as unlocked.
    EXPECT_FALSE(unlocker.isUnlocked());
    EXPECT_EQ(*request(), true);
    EXPECT_EQ(asked(), 2);
}

TEST_F(UnlockerTest, WakingAfterTheDeadlineLocksAtOnce) {
    request();
    int locks = 0;
    // Counts signals, to show that one late deadline locks once however far it was overslept.
    QObject::connect(&unlocker, &Unlocker::lockGenerationChanged, [&](int) { ++locks; });
    pass(1000);
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(deadlines->pending(), 0);
}

TEST_F(UnlockerTest, ALockChosenDuringThePromptWins) {
    owner->holdAnswers = true;
    auto answer = request();
    EXPECT_FALSE(answer->has_value());
    unlocker.lock();
    // The owner says yes, but to a prompt older than the lock: the request is refused and no
    // window or deadline is made.
    owner->finish(true);
    EXPECT_EQ(*answer, false);
    EXPECT_FALSE(unlocker.isUnlocked());
    EXPECT_EQ(deadlines->pending(), 0);

    auto next = request();
    EXPECT_EQ(owner->waiting(), 1) << "still locked: the owner is asked again";
    owner->finish(true);
    EXPECT_EQ(*next, true);
}

TEST_F(UnlockerTest, ACancelledPromptLeavesItLocked) {
    owner->answer = false;
    EXPECT_EQ(*request(), false);
    EXPECT_FALSE(unlocker.isUnlocked());
    EXPECT_EQ(deadlines->pending(), 0);
    // A refusal isn't a lock: the generation stays at 0.
    EXPECT_EQ(unlocker.lockGeneration(), 0);
}

TEST_F(UnlockerTest, LockEndsTheWindowAndRaisesTheGenerationEvenWhenLocked) {
    std::vector<int> generations;
    QObject::connect(&unlocker, &Unlocker::lockGenerationChanged,
                     [&](int generation) { generations.push_back(generation); });
    // Already locked, yet this raises the generation to 1; the lock after the request makes it 2.
    unlocker.lock();
    request();
    unlocker.lock();
    EXPECT_EQ(generations, (std::vector<int>{1, 2}));
    EXPECT_FALSE(unlocker.isUnlocked());
    EXPECT_EQ(deadlines->pending(), 0) << "the automatic lock went with the window";
    request();
    EXPECT_EQ(asked(), 2);
}

TEST_F(UnlockerTest, TheTimerOfAnEarlierWindowLeavesALaterOneAlone) {
    request();
    pass(100);
    request();
    pass(250); // past the first deadline, inside the second
    EXPECT_TRUE(unlocker.isUnlocked());
    EXPECT_EQ(unlocker.lockGeneration(), 0);
    // 400 s in all, which is the second window's end (100 + 300): it locks on the deadline itself,
    // and once only.
    pass(50);
    EXPECT_EQ(unlocker.lockGeneration(), 1);
}

TEST_F(UnlockerTest, OverlappingRequestsEachAskAndEachGoesAheadOnItsOwnAnswer) {
    owner->holdAnswers = true;
    auto first = request("copy A");
    auto second = request("copy B");
    EXPECT_EQ(owner->waiting(), 2);
    // Answers come in the order of asking: the refusal goes to A, the success to B.
    owner->finish(false);
    owner->finish(true);
    EXPECT_EQ(*first, false);
    EXPECT_EQ(*second, true);
    EXPECT_TRUE(unlocker.isUnlocked());
}

TEST_F(UnlockerTest, AnAnswerAfterTheUnlockerIsGoneIsARefusal) {
    auto gone = std::make_unique<Unlocker>(
        [owner = owner](const std::string& reason, std::function<void(bool)> done) {
            owner->authenticate(reason, std::move(done));
        },
        clock, deadlines);
    owner->holdAnswers = true;
    // Declared outside the unlocker's life, since the callback writes to it after the reset.
    std::optional<bool> answer;
    gone->authenticate("copy A", [&](bool granted) { answer = granted; });
    // The authenticator still holds the callback, so the late yes must reach the caller as a
    // refusal and must not touch the destroyed object.
    gone.reset();
    owner->finish(true);
    EXPECT_EQ(answer, false);
}

} // namespace
} // namespace orrindel::testing
