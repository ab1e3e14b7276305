/*
 * Tests the background runner, the timer scheduler and the choice of settings file. Work runs on
 * pool threads, while its end arrives through a mailbox once the main thread processes events, so
 * tests that expect an end pump the event loop with runUntil. The tests of parallel running and
 * order close the mailbox instead, hold work at a Gate and record it in a WorkLog. They read that
 * log after the runner's scope has closed, relying on the runner's destruction to wait for the
 * work it was given.
 */
#include "app/model/BackgroundRunner.h"
#include "app/shell/AppEnvironment.h"
#include "app/shell/TimerScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

namespace orrindel {
namespace {

// Runs the event loop until the condition holds, for at most two seconds.
bool runUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    // The condition is asked first, so one that already holds returns without processing events.
    while (!condition() && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked again so that a condition met in the last round still counts when the time is up.
    return condition();
}

TEST(BackgroundWork, ResultComesBackOnTheMainThread) {
    ThreadPoolRunner runner;
    QObject owner;
    auto mailbox = std::make_shared<Mailbox>(&owner);
    QThread* workThread = nullptr;
    // Stays empty until the end has run, which makes has_value() the signal to wait for.
    std::optional<Result<int>> result;
    QThread* endThread = nullptr;
    runInBackground<int>(
        runner, WorkPriority::userInitiated, mailbox,
        [&] {
            workThread = QThread::currentThread();
            return 42;
        },
        [&](Result<int> r) {
            endThread = QThread::currentThread();
            result.emplace(std::move(r));
        });
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->get(), 42);
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(endThread, QThread::currentThread());
}

TEST(BackgroundWork, ErrorsKeepTheirType) {
    ThreadPoolRunner runner;
    QObject owner;
    std::optional<Result<void>> result;
    runInBackground<void>(
        runner, WorkPriority::utility, std::make_shared<Mailbox>(&owner),
        [] { throw std::out_of_range("gone"); }, [&](Result<void> r) { result.emplace(r); });
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    // get() rethrows what the work threw, and it must still be catchable as out_of_range after
    // crossing threads.
    EXPECT_THROW(result->get(), std::out_of_range);
}

TEST(BackgroundWork, ClosedMailboxDropsTheEnd) {
    bool ended = false;
    {
        ThreadPoolRunner runner;
        QObject owner;
        auto mailbox = std::make_shared<Mailbox>(&owner);
        // Closed before the work is given, so the end is already unwanted when the work finishes.
        mailbox->close();
        runInBackground<int>(
            runner, WorkPriority::utility, mailbox, [] { return 1; },
            [&](Result<int>) { ended = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
}

// Work that waits here until the test opens it; the test can wait until enough work waits.
class Gate {
  public:
    // Counts the caller in, wakes the test so that it looks at the count again, then sleeps until
    // the gate opens. A piece that starts after the opening passes straight through, because open_
    // stays true.
    void pass() {
        std::unique_lock guard(lock_);
        ++waiting_;
        changed_.notify_all();
        // The wait releases the lock, so further pieces can enter and be counted. The condition is
        // needed because arriving pieces notify the same variable, and those wake-ups must not let
        // anyone through.
        changed_.wait(guard, [this] { return open_; });
        --waiting_;
    }
    // Gives false if fewer than count pieces are waiting when the minute is up.
    bool waitUntilWaiting(int count) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(60),
                                 [&] { return waiting_ >= count; });
    }
    void open() {
        std::lock_guard guard(lock_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
};

// What the work saw, written from the runner's threads.
struct WorkLog {
    std::mutex lock;
    std::vector<std::string> order;
    std::set<std::thread::id> threads;

    // Pool threads may call this at the same time, hence the lock. A thread that runs several
    // pieces adds one id.
    void note(const std::string& name) {
        std::lock_guard guard(lock);
        order.push_back(name);
        threads.insert(std::this_thread::get_id());
    }
};

TEST(BackgroundWork, WorkRunsSideBySideUpToTheLimitAndTheEndWaitsForAllOfIt) {
    for (const std::size_t limit : {1u, 2u, 3u}) {
        SCOPED_TRACE(limit);
        QObject owner;
        auto mailbox = std::make_shared<Mailbox>(&owner);
        mailbox->close();
        Gate gate;
        WorkLog log;
        {
            ThreadPoolRunner runner(limit);
            // With a limit of 2 this gives 5 pieces: two stop at the gate and three wait for a
            // free thread.
            for (std::size_t k = 0; k < limit + 3; ++k)
                runner.run(
                    WorkPriority::utility, mailbox,
                    [&, k] {
                        gate.pass();
                        log.note(std::to_string(k));
                    },
                    [] {});
            // Given one after another, the first pieces do not wait for each other.
            EXPECT_TRUE(gate.waitUntilWaiting(static_cast<int>(limit)));
            gate.open();
        }
        EXPECT_EQ(log.order.size(), limit + 3);
        // The pieces held at the gate together were on different threads, and each of them leaves
        // its id, so the count equals the limit exactly.
        EXPECT_EQ(log.threads.size(), limit);
        EXPECT_EQ(log.threads.count(std::this_thread::get_id()), 0u);
    }
}

TEST(BackgroundWork, UserWorkGoesAheadOfUtilityWorkNotStartedYet) {
    QObject owner;
    auto mailbox = std::make_shared<Mailbox>(&owner);
    mailbox->close();
    Gate gate;
    WorkLog log;
    {
        ThreadPoolRunner runner(1);
        runner.run(
            WorkPriority::utility, mailbox, [&] { gate.pass(); }, [] {});
        // The only thread must be held before more work is given, or a later piece could start
        // first and spoil the order.
        ASSERT_TRUE(gate.waitUntilWaiting(1));
        const std::pair<WorkPriority, const char*> given[] = {
            {WorkPriority::utility, "scan"},
            {WorkPriority::userInitiated, "restore"},
            {WorkPriority::utility, "check"},
            {WorkPriority::userInitiated, "export"},
        };
        for (const auto& [priority, name] : given)
            runner.run(
                priority, mailbox, [&log, name = name] { log.note(name); }, [] {});
        gate.open();
    }
    // Priority decides first, and within one priority the order in which the work was given.
    EXPECT_EQ(log.order, (std::vector<std::string>{"restore", "export", "scan", "check"}));
}

TEST(BackgroundWork, TimersFireOnceAndCancelWhenDropped) {
    TimerScheduler scheduler;
    int fired = 0;
    int cancelled = 0;
    auto wake = scheduler.after(0.005, [&] { ++fired; });
    auto dropped = scheduler.after(0.005, [&] { ++cancelled; });
    // Letting go of the handle cancels the timer; wake is kept for the same reason.
    dropped.reset();
    ASSERT_TRUE(runUntil([&] { return fired > 0; }));
    // Another pass of the event loop, so that a second firing or the dropped timer could show
    // itself.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
}

TEST(BackgroundWork, SettingsFileFollowsTheConfigFolder) {
    const AppEnvironment::Environment environment = {
        {"XDG_CONFIG_HOME", "/tmp/orrindel-config-test"}, {"HOME", "/home/someone"}};
    EXPECT_EQ(AppEnvironment::settingsFile(environment, false),
              "/tmp/orrindel-config-test/Orrindel/Orrindel.ini");
    EXPECT_EQ(AppEnvironment::settingsFile(environment, true),
              "/tmp/orrindel-config-test/Orrindel/Orrindel-test.ini");
}

} // namespace
} // namespace orrindel
