/*
 * Drives the backup controller with the shell's real clock and Qt timers, over an in-memory store
 * and a temporary folder. The controller answers through callbacks and changes its state while the
 * event loop runs, so each step starts some work and then calls runUntil on a condition. The long
 * test goes in a fixed order: turn backups on, change the store, let the loop back the change up,
 * then open a backup. A second test covers construction without a scheduler.
 */
#include "app/backups/BackupController.h"
#include "app/shell/SystemClock.h"
#include "app/shell/TimerScheduler.h"
#include "core/backup/BackupCrypto.h"
#include "core/store/InMemoryStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <stdexcept>

#include <gtest/gtest.h>

namespace orrindel {
namespace {

// Asks the condition once more after the loop, so something that came true in the very last round
// of events still counts at the time limit.
bool runUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// The controller on its own thread pool, the shell's Qt timers and the system clock, as the
// application makes it.
TEST(ShellServices, TheBackupLoopOnTheShellsTimersBacksUpAChangeLeftPending) {
    QTemporaryDir dir;
    auto store = std::make_shared<InMemoryStore>();
    QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
    const std::filesystem::path folder = dir.filePath("Backups").toStdString();
    std::filesystem::create_directory(folder);

    // The controller's clock function holds a reference to this object, so it has to be declared
    // first and thus destroyed last.
    const SystemClock clock;
    BackupController controller(
        BackupController::Setup{.store = store,
                                .settings = &settings,
                                .defaultFolder = folder,
                                .rounds = BackupCrypto::minRounds,
                                .clock = [&clock] { return clock.now(); },
                                .scheduler = std::make_shared<TimerScheduler>()});
    EXPECT_FALSE(controller.computerName().empty());
    EXPECT_EQ(controller.keyState(), BackupKeyState::absent);

    std::optional<Result<void>> turnedOn;
    controller.turnOn("a long enough password", "a long enough password", folder,
                      [&](Result<void> r) { turnedOn.emplace(r); });
    ASSERT_TRUE(runUntil([&] { return turnedOn.has_value(); }));
    ASSERT_TRUE(turnedOn->ok()) << errorMessage(turnedOn->error());
    // Turning backups on already wrote the first backup, so the change made below has to bring the
    // count to 2.
    EXPECT_EQ(controller.backupCount(), 1);

    store->addRawItem(RawItem{.service = store->service("shared"),
                              .account = "NEW",
                              .label = std::nullopt,
                              .value = toBytes("value"),
                              .generic = std::nullopt});
    // Records the change as pending; the time stored for it is then overwritten in the same
    // settings the controller uses.
    controller.noteChange();
    // Marked before the loop runs, so the first tick finds it due long ago.
    settings.setValue("backupPendingSince", QDateTime::fromSecsSinceEpoch(0));
    controller.start();
    EXPECT_TRUE(runUntil([&] { return !controller.isPending(); }));
    // Waits for the controller to be idle as well as for the second backup, so no backup is under
    // way when the folder is read.
    EXPECT_TRUE(runUntil([&] { return controller.backupCount() == 2 && !controller.busy(); }));

    // Without a version the snapshot says "?"; it names this computer.
    std::filesystem::path file;
    // Directory order is unspecified, so this may end on either backup. The checks below hold for
    // both, since neither looks at the added item.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        file = entry.path();
    std::optional<Result<BackupController::OpenedBackup>> opened;
    controller.openBackup(file, "a long enough password", store,
                          [&](Result<BackupController::OpenedBackup> r) { opened.emplace(r); });
    ASSERT_TRUE(runUntil([&] { return opened.has_value(); }));
    ASSERT_TRUE(opened->ok()) << errorMessage(opened->error());
    EXPECT_EQ(opened->get().snapshot.appVersion, "?");
    EXPECT_EQ(opened->get().snapshot.macName, controller.computerName());
}

// Without a scheduler the controller's timers could not run: it refuses to be made.
TEST(ShellServices, AControllerWithoutASchedulerIsRefused) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
    try {
        BackupController controller(
            BackupController::Setup{.store = std::make_shared<InMemoryStore>(),
                                    .settings = &settings,
                                    .defaultFolder = dir.filePath("Backups").toStdString()});
        FAIL() << "made without a scheduler";
    } catch (const std::invalid_argument& error) {
        // The clock and the rounds are left out too, so the message is what ties the refusal to
        // the scheduler.
        EXPECT_STREQ(error.what(), "The backup controller needs a scheduler.");
    }
}

} // namespace
} // namespace orrindel
