/*
 * Checks the one-shot wake-ups of BootTimeScheduler on a running Qt event loop. after() returns a
 * handle that the caller must keep, because dropping it cancels the wake-up.
 */
#include "app/shell/BootTimeScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <memory>

namespace orrindel::testing {
namespace {

// Gives up after 30 seconds without reporting it, so callers check their condition again
// afterwards.
void runEventsUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(30'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(BootTimeScheduler, FiresOnceWhenDue) {
    BootTimeScheduler scheduler;
    int fired = 0;
    auto wake = scheduler.after(0.01, [&] { ++fired; });
    runEventsUntil([&] { return fired > 0; });
    EXPECT_EQ(fired, 1);
    // Nothing more arrives from a one-shot timer.
    QDeadlineTimer settle(100);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(fired, 1);
}

TEST(BootTimeScheduler, ADroppedWakeUpNeverFires) {
    BootTimeScheduler scheduler;
    int cancelled = 0;
    int kept = 0;
    auto dropped = scheduler.after(0.01, [&] { ++cancelled; });
    // Due after the dropped one, so by the time it fires the other has had its chance.
    auto later = scheduler.after(0.05, [&] { ++kept; });
    dropped.reset();
    runEventsUntil([&] { return kept > 0; });
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(cancelled, 0);
}

TEST(BootTimeScheduler, AWakeUpMayDropItselfWhileFiring) {
    BootTimeScheduler scheduler;
    std::unique_ptr<ScheduledWake> wake;
    int fired = 0;
    // The callback destroys its own handle. It also must not run inside after(), or the assignment
    // would follow the reset and leave `wake` set.
    wake = scheduler.after(0, [&] {
        ++fired;
        wake.reset();
    });
    runEventsUntil([&] { return fired > 0; });
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(wake);
}

} // namespace
} // namespace orrindel::testing
