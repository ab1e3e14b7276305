#include "app/model/BackgroundRunner.h"
#include "app/shell/AppEnvironment.h"
#include "app/shell/TimerScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <stdlib.h>

namespace orrindel {
namespace {

// Runs the event loop until the condition holds, for at most two seconds.
bool runUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

TEST(BackgroundWork, ResultComesBackOnTheMainThread) {
    ThreadPoolRunner runner;
    QObject owner;
    auto mailbox = std::make_shared<Mailbox>(&owner);
    QThread* workThread = nullptr;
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
    EXPECT_THROW(result->get(), std::out_of_range);
}

TEST(BackgroundWork, ClosedMailboxDropsTheEnd) {
    bool ended = false;
    {
        ThreadPoolRunner runner;
        QObject owner;
        auto mailbox = std::make_shared<Mailbox>(&owner);
        mailbox->close();
        runInBackground<int>(
            runner, WorkPriority::utility, mailbox, [] { return 1; },
            [&](Result<int>) { ended = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
}

TEST(BackgroundWork, TimersFireOnceAndCancelWhenDropped) {
    TimerScheduler scheduler;
    int fired = 0;
    int cancelled = 0;
    auto wake = scheduler.after(0.005, [&] { ++fired; });
    auto dropped = scheduler.after(0.005, [&] { ++cancelled; });
    dropped.reset();
    ASSERT_TRUE(runUntil([&] { return fired > 0; }));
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
