// How the watch tells of the keyring's signals: a burst once it has settled, and twice more a
// little later, as a keyring that tells of a database before it has finished opening it needs,
// and then nothing until the next signal, which starts the wait over. The signals are handed to
// the slot the watch connects for them, by name, as QtDBus calls it; time passes only when the
// test moves it. A bus that won't carry the signals is told on standard error.

#include "app/shell/KeyringWatch.h"
#include "tests/app/support/FakeServices.h"

#include <QDBusObjectPath>
#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orrindel::testing {
namespace {

using ::testing::HasSubstr;

// A bus of nothing: no Secret Service starts or signals on it, only the test does.
QDBusConnection noBus() {
    return QDBusConnection(QStringLiteral("no bus"));
}

void signalCollection(KeyringWatch& watch) {
    ASSERT_TRUE(QMetaObject::invokeMethod(
        &watch, "noteCollection",
        Q_ARG(QDBusObjectPath,
              QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/db")))));
}

class KeyringWatchTiming : public ::testing::Test {
  protected:
    KeyringWatchTiming() {
        // The bus of nothing can't carry the keyring's signals: the watch says so, and that is
        // told by a test of its own.
        ::testing::internal::CaptureStderr();
        watch = std::make_unique<KeyringWatch>(noBus(), timers);
        ::testing::internal::GetCapturedStderr();
        told = std::make_unique<QSignalSpy>(watch.get(), &KeyringWatch::changed);
    }

    std::shared_ptr<fakes::ManualScheduler> timers = std::make_shared<fakes::ManualScheduler>();
    std::unique_ptr<KeyringWatch> watch;
    std::unique_ptr<QSignalSpy> told;
};

// Steps of one test: signals at given times, and how often the watch has told by each time.
struct Step {
    double at;
    bool signal;
    int toldBy;
};

void run(const std::vector<Step>& steps, KeyringWatch& watch, const QSignalSpy& told,
         fakes::ManualScheduler& timers) {
    for (const Step& step : steps) {
        timers.advance(step.at - timers.elapsed());
        if (step.signal)
            signalCollection(watch);
        EXPECT_EQ(told.count(), step.toldBy) << "at " << step.at << " s";
    }
}

TEST_F(KeyringWatchTiming, ABurstIsToldOnceSettledThenLookedAtAgainTwiceAndNoMore) {
    // A burst of three signals over 0.2 s; it settles 0.3 s after the last, and is looked at
    // again 1 s and 3 s after it.
    run({{0.0, true, 0},
         {0.1, true, 0},
         {0.2, true, 0},
         {0.49, false, 0},
         {0.51, false, 1},
         {1.19, false, 1},
         {1.21, false, 2},
         {3.19, false, 2},
         {3.21, false, 3},
         // Long enough for a look again every 2 s, or any other repeat, to show.
         {60, false, 3}},
        *watch, *told, *timers);
    EXPECT_EQ(timers->pending(), 0) << "a wake-up is still waiting";
}

TEST_F(KeyringWatchTiming, ANewSignalStartsTheWaitOver) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"before the burst settles",
         {{0.0, true, 0},
          {0.29, true, 0},
          {0.31, false, 0},
          {0.58, false, 0},
          {0.6, false, 1},
          {1.28, false, 1},
          {1.3, false, 2},
          {3.28, false, 2},
          {3.3, false, 3},
          {60, false, 3}}},
        {"before the first look again",
         {{0.0, true, 0},
          {0.31, false, 1},
          {0.9, true, 1},
          // Not at 1 s, where the first burst's look was due; the new burst settles at 1.2 s.
          {1.01, false, 1},
          {1.19, false, 1},
          {1.21, false, 2},
          {1.89, false, 2},
          {1.91, false, 3},
          {3.89, false, 3},
          {3.91, false, 4},
          {60, false, 4}}},
        {"between the two looks again",
         {{0.0, true, 0},
          {0.31, false, 1},
          {1.01, false, 2},
          {1.5, true, 2},
          {1.81, false, 3},
          {2.51, false, 4},
          // Not at 3 s, where the first burst's second look was due.
          {3.01, false, 4},
          {4.49, false, 4},
          {4.51, false, 5},
          {60, false, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        timers = std::make_shared<fakes::ManualScheduler>();
        ::testing::internal::CaptureStderr();
        watch = std::make_unique<KeyringWatch>(noBus(), timers);
        ::testing::internal::GetCapturedStderr();
        told = std::make_unique<QSignalSpy>(watch.get(), &KeyringWatch::changed);
        run(c.steps, *watch, *told, *timers);
        EXPECT_EQ(timers->pending(), 0) << "a wake-up is still waiting";
    }
}

TEST(KeyringWatchListening, ABusThatWontCarryTheSignalsIsToldByTheirNames) {
    ::testing::internal::CaptureStderr();
    KeyringWatch watch(noBus(), std::make_shared<fakes::ManualScheduler>());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(watch.listens());
    EXPECT_THAT(said, HasSubstr("org.freedesktop.Secret.Service.CollectionCreated"));
    EXPECT_THAT(said, HasSubstr("org.freedesktop.Secret.Service.CollectionChanged"));
}

} // namespace
} // namespace orrindel::testing
