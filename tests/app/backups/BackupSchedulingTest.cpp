/*
 * Checks when the controller starts backups by itself: soon after a change, at the hourly check,
 * after failures and after a restart. The tests start the loop, then let the fake scheduler run up
 * to a given offset in seconds from t0 and count the writes since the baseline. A noted change is
 * due after 60 quiet seconds and at the latest 600 seconds after the first waiting one. Three
 * failures in a row stop automatic runs for 300 seconds, and a busy controller lets a tick pass
 * without a run.
 */
#include "tests/app/backups/ControllerFixture.h"

#include "core/backup/BackupFilesError.h"

#include <QDateTime>

#include <thread>

namespace orrindel::testing {
namespace {

class BackupScheduling : public ControllerFixture {
  protected:
    // Backups on with one backup written, the loop started, time at t0.
    void turnedOnAndStarted() {
        make();
        ASSERT_TRUE(turnOn().ok());
        controller().start();
        // Runs the loop's first tick before the baseline is taken, so the write from turning on is
        // not counted as a new one.
        scheduler_->runUntil(clock_.now());
        writesBefore_ = ops_->writes;
    }
    int newWrites() const { return ops_->writes - writesBefore_; }
    void runUntil(double offset) { scheduler_->runUntil(at(offset)); }
    // Moves time forward first, so the change is noted at exactly this offset. The key's name
    // comes from the offset in whole seconds, so two changes in one test need different seconds.
    void changeAt(double offset) {
        runUntil(offset);
        addSecretItem("KEY_" + std::to_string(static_cast<long>(offset)), "value");
        controller().noteChange();
    }

    int writesBefore_ = 0;
};

TEST_F(BackupScheduling, ChangeIsBackedUpSixtySecondsLater) {
    turnedOnAndStarted();
    changeAt(0);
    EXPECT_EQ(controller().dueDate(), at(60));
    runUntil(59);
    EXPECT_EQ(newWrites(), 0);
    runUntil(60);
    EXPECT_EQ(newWrites(), 1);
    EXPECT_FALSE(controller().isPending());
    EXPECT_EQ(controller().dueDate(), std::nullopt);
    EXPECT_EQ(controller().lastBackupAt(), at(60));
}

TEST_F(BackupScheduling, SecondChangeMovesTheDueTime) {
    turnedOnAndStarted();
    changeAt(0);
    changeAt(50);
    // The wait starts again at the later change: 50 + 60 = 110, not 60.
    EXPECT_EQ(controller().dueDate(), at(110));
    runUntil(109);
    EXPECT_EQ(newWrites(), 0);
    runUntil(110);
    EXPECT_EQ(newWrites(), 1);
}

TEST_F(BackupScheduling, StreamOfChangesIsBackedUpAfterTenMinutes) {
    turnedOnAndStarted();
    for (double t = 0; t < 600; t += 30)
        changeAt(t);
    // The last change falls at 570 and alone would be due at 630. The limit of ten minutes from
    // the first change at 0 comes earlier, so the stream can't put the backup off for ever.
    EXPECT_EQ(controller().dueDate(), at(600));
    runUntil(599);
    EXPECT_EQ(newWrites(), 0);
    runUntil(600);
    EXPECT_EQ(newWrites(), 1);
}

TEST_F(BackupScheduling, ChangeDuringARunStaysPending) {
    turnedOnAndStarted();
    changeAt(0);
    // The change arrives while the run works in the background.
    controller().backUpNow(true, {});
    addSecretItem("LATE", "value");
    controller().noteChange();
    settle();
    // The run took its work before the late change was noted, so finishing it must not clear the
    // pending mark; otherwise the new item would wait for the next hourly check.
    EXPECT_TRUE(controller().isPending());
    runUntil(120);
    EXPECT_FALSE(controller().isPending());
}

TEST_F(BackupScheduling, ThreeFailuresHoldRunsForFiveMinutes) {
    turnedOnAndStarted();
    int attempts = 0;
    ops_->failWrite = [&attempts] {
        ++attempts;
        throw BackupFilesError::folderUnavailable("/nowhere");
    };
    changeAt(0);
    // Runs at 60, and on the next ticks; after the third failure, none for 300 s.
    runUntil(240);
    ASSERT_EQ(controller().failuresInARow(), 3);
    // The times below are measured from the failure actually recorded, so the test does not depend
    // on which tick the third attempt fell on.
    const Date lastFailure = *controller().lastFailureAt();
    EXPECT_EQ(attempts, 3);
    scheduler_->runUntil(Date{lastFailure.sinceReferenceDate + 299});
    EXPECT_EQ(attempts, 3);
    EXPECT_GE(controller().dueDate()->sinceReferenceDate, lastFailure.sinceReferenceDate + 300);
    ops_->failWrite = nullptr;
    // The hold ends after 300 seconds, and the extra 60 leave room for the next tick to come
    // round.
    scheduler_->runUntil(Date{lastFailure.sinceReferenceDate + 360});
    EXPECT_EQ(newWrites(), 1);
    EXPECT_EQ(controller().failuresInARow(), 0);
    EXPECT_EQ(controller().lastError(), std::nullopt);
    EXPECT_FALSE(controller().isPending());
}

// Three failures in a row hold every run for five minutes, the hourly check's too.
TEST_F(BackupScheduling, HourlyCheckWaitsOutTheBackOff) {
    turnedOnAndStarted();
    int attempts = 0;
    ops_->failWrite = [&attempts] {
        ++attempts;
        throw BackupFilesError::folderUnavailable("/nowhere");
    };
    runUntil(3500);
    addSecretItem("ARRIVED", "from elsewhere");
    for (double t : {3500.0, 3510.0, 3520.0}) {
        // Sets the clock directly and starts the runs by hand, so three failures gather within 20
        // seconds without the loop's ticks taking part.
        clock_.set(at(t));
        controller().backUpNow(false, {});
        settle();
    }
    ASSERT_EQ(attempts, 3);
    ASSERT_EQ(controller().failuresInARow(), 3);
    // The hourly check falls at 3600, inside the back-off that lasts until 3820.
    runUntil(3819);
    // The third failure was at 3520, so the hold lasts until 3820. A fourth attempt by now would
    // mean that the hourly check at 3600 had ignored it.
    EXPECT_EQ(attempts, 3);
    runUntil(3900);
    EXPECT_EQ(attempts, 4);
}

TEST_F(BackupScheduling, HourlyCheckWritesOnlyWhenSomethingChanged) {
    turnedOnAndStarted();
    const auto lastBackup = controller().lastBackupAt();
    const int snapshotsBefore = ops_->snapshots;
    runUntil(3600);
    // The check does read the secrets to compare them with the last backup, so the snapshot count
    // rises while no file is written.
    EXPECT_GT(ops_->snapshots, snapshotsBefore);
    EXPECT_EQ(newWrites(), 0);
    EXPECT_EQ(controller().lastBackupAt(), lastBackup);

    // An item that arrived without a change noted here.
    addSecretItem("ARRIVED", "from elsewhere");
    runUntil(7200);
    EXPECT_EQ(newWrites(), 1);
}

TEST_F(BackupScheduling, ChangesWithBackupsOffMarkNothing) {
    make();
    controller().start();
    controller().noteChange();
    EXPECT_FALSE(controller().isPending());
    // Nothing is stored either, so turning backups on later does not start with an old waiting
    // change.
    EXPECT_EQ(settings_->value("backupPendingSince"), QVariant());
    runUntil(3600);
    EXPECT_EQ(ops_->writes, 0);
}

TEST_F(BackupScheduling, PendingChangeFromBeforeARestartRunsAtTheFirstTick) {
    make();
    ASSERT_TRUE(turnOn().ok());
    addSecretItem("NEW", "value");
    controller().noteChange();
    EXPECT_TRUE(controller().isPending());
    clock_.advance(5000);
    make();
    // After a restart the due time is the moment the change began to wait, not 60 seconds later.
    // It is long past at offset 5000, so the first tick runs the backup.
    EXPECT_EQ(controller().dueDate(), at(0));
    const int before = ops_->writes;
    controller().start();
    scheduler_->runUntil(clock_.now());
    EXPECT_EQ(ops_->writes, before + 1);
}

TEST_F(BackupScheduling, PendingWithoutAStartTimeIsDueNowAndGetsOne) {
    make();
    ASSERT_TRUE(turnOn().ok());
    // Sets the pending mark without a start time. With no time to count from, the change is due
    // now, and the next noted change fills in the missing start, here offset 10.
    settings_->setValue("backupPending", true);
    clock_.advance(10);
    EXPECT_EQ(controller().dueDate(), at(10));
    controller().noteChange();
    EXPECT_EQ(settings_->value("backupPendingSince").toDateTime().toSecsSinceEpoch(),
              static_cast<qint64>(at(10).unixSeconds()));
}

TEST_F(BackupScheduling, StartTwiceMakesOneLoop) {
    make();
    controller().start();
    controller().start();
    // A second loop would leave two waiting entries in the scheduler and double the ticks.
    EXPECT_EQ(scheduler_->pending(), 1);
}

TEST_F(BackupScheduling, TickWhileBusyStartsNoRun) {
    turnedOnAndStarted();
    changeAt(0);
    // A verification holds the controller busy across the due time.
    // Folder scans never open a file, so only the verification waits here.
    std::atomic<bool> release{false};
    ops_->beforeOpenFile = [&release](const Path&) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    bool verified = false;
    controller().verifyNewest(password, [&](Result<void>) { verified = true; });
    // Lets the scheduler move on while the verification is still blocked; without it runUntil
    // would wait for a task that is released only afterwards.
    runner_->heldBack = 1;
    runUntil(60);
    EXPECT_TRUE(controller().busy().has_value());
    // The change fell due at 60, but the busy controller passed over that tick. The change stays
    // pending, and a later tick, by 120, writes it.
    EXPECT_EQ(newWrites(), 0);
    runner_->heldBack = 0;
    release = true;
    settle();
    EXPECT_TRUE(verified);
    runUntil(120);
    EXPECT_EQ(newWrites(), 1);
}

} // namespace
} // namespace orrindel::testing
