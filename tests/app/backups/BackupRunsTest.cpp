/*
 * Checks single backup runs and what they leave behind: when a file is written, how failures are
 * counted, stored and worded, and how the key and folder are read again. Most tests turn backups
 * on, move the fake clock by hand, run once and compare the controller's state with the settings
 * and the folder. The scheduling loop is not started here, so time passing alone starts no run.
 * Failures come from hooks that throw inside the write or the keyring read.
 */
#include "tests/app/backups/ControllerFixture.h"

#include "core/backup/BackupFilesError.h"
#include "core/store/StoreError.h"

#include <QSignalSpy>

namespace orrindel::testing {
namespace {

class BackupRuns : public ControllerFixture {
  protected:
    // Passes false where a run asked for by the user passes true; such a run writes a file only if
    // something changed since the last backup.
    Result<void> scheduledRun() {
        return wait<void>([&](Done<void> d) { controller().backUpNow(false, d); });
    }
};

TEST_F(BackupRuns, ManualRunAlwaysWritesAScheduledOneOnlyWhenChanged) {
    make();
    ASSERT_TRUE(turnOn().ok());
    clock_.advance(1);
    ASSERT_TRUE(backUpNow().ok());
    EXPECT_EQ(backupFiles(folder_), 2);
    clock_.advance(1);
    ASSERT_TRUE(scheduledRun().ok());
    EXPECT_EQ(backupFiles(folder_), 2);
    // The run at offset 2 found nothing new and wrote no file, so the last backup keeps the time
    // of the manual run at offset 1.
    EXPECT_EQ(controller().lastBackupAt(), at(1));
    addSecretItem("NEW", "value");
    clock_.advance(1);
    ASSERT_TRUE(scheduledRun().ok());
    EXPECT_EQ(backupFiles(folder_), 3);
    EXPECT_EQ(controller().lastBackupAt(), at(3));
}

TEST_F(BackupRuns, FailureIsCountedKeptAndMarksPending) {
    make();
    ASSERT_TRUE(turnOn().ok());
    ops_->failWrite = [] { throw BackupFilesError::folderUnavailable("/home/ada/Backups"); };
    clock_.advance(7);
    const auto result = backUpNow();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(controller().failuresInARow(), 1);
    EXPECT_EQ(controller().lastFailureAt(), at(7));
    EXPECT_EQ(controller().lastError(), messageOf(result));
    // The settings hold a shorter text than the one in memory, which is the full message of the
    // failed run. After a restart just the short text is available.
    EXPECT_EQ(settings_->value("lastBackupError").toString().toStdString(),
              "Orrindel couldn't write or check a backup in the backup folder.");
    // An unavailable folder may come back, so the failure is not stored as a lasting one.
    EXPECT_FALSE(settings_->contains("lastBackupErrorLasting"));
    EXPECT_TRUE(controller().isPending());
    // The failed run left its work undone, so it is pending and due at the time of the failure
    // itself.
    EXPECT_EQ(controller().dueDate(), at(7));

    // The last error survives a restart as its short text.
    make();
    EXPECT_EQ(controller().lastError(),
              "Orrindel couldn't write or check a backup in the backup folder.");

    ops_->failWrite = nullptr;
    ASSERT_TRUE(backUpNow().ok());
    // One successful run clears the error in memory and in the settings, together with the pending
    // mark.
    EXPECT_EQ(controller().lastError(), std::nullopt);
    EXPECT_FALSE(settings_->contains("lastBackupError"));
    EXPECT_FALSE(controller().isPending());
}

TEST_F(BackupRuns, LastingFailureShowsInTheWarning) {
    make();
    ASSERT_TRUE(turnOn().ok());
    ops_->failWrite = [] { throw BackupFilesError::tooLarge(); };
    EXPECT_FALSE(backUpNow().ok());
    // A backup that is too large counts as a lasting failure, so the first one already gives a
    // warning and no day has to pass.
    EXPECT_EQ(controller().problem(), BackupProblem::failing);
    EXPECT_EQ(controller().warning(), "Backups aren't working: Your secrets are too large for one "
                                      "backup (over 256 MB). Nothing was written.");
}

TEST_F(BackupRuns, KeyGoneMeansOffNotAFailure) {
    make();
    ASSERT_TRUE(turnOn().ok());
    // Deletes the key behind the controller's back, so it still believes backups are on until the
    // run looks for the key.
    store_->deleteRawItem(store_->backupKeyService(), "current");
    EXPECT_EQ(caseOf(backUpNow()), Case::off);
    EXPECT_FALSE(controller().isOn());
    EXPECT_EQ(controller().keyState(), BackupKeyState::absent);
    EXPECT_EQ(controller().failuresInARow(), 0);
    EXPECT_EQ(controller().lastError(), std::nullopt);
}

TEST_F(BackupRuns, ChangePendingForMoreThanADayIsWarnedAbout) {
    make();
    ASSERT_TRUE(turnOn().ok());
    addSecretItem("NEW", "value");
    controller().noteChange();
    // Exactly 86,400 seconds is still within the day, so no warning yet; one second more brings
    // it.
    clock_.advance(86'400);
    EXPECT_EQ(controller().warning(), std::nullopt);
    clock_.advance(1);
    EXPECT_EQ(controller().warning(), "Backups haven't worked for a day: changes made since then "
                                      "are still waiting to be backed up.");
}

// Failing runs keep the time the waiting changes started, so the day-old warning comes while
// backups keep failing.
TEST_F(BackupRuns, FailingRunsKeepTheTimeChangesStartedWaiting) {
    make();
    ASSERT_TRUE(turnOn().ok());
    ops_->failWrite = [] { throw BackupFilesError::folderUnavailable("/home/ada/Backups"); };
    clock_.advance(10);
    addSecretItem("NEW", "value");
    controller().noteChange();
    for (int hour = 1; hour <= 24; ++hour) {
        // The change waits from offset 10, so the hourly runs fall at 3610 and so on up to 86,410,
        // exactly one day after it. The last run, at 86,411, is the first one past the limit. If a
        // failure restarted the wait, the change would never look older than an hour.
        clock_.set(at(10 + hour * 3600.0));
        EXPECT_FALSE(scheduledRun().ok());
    }
    clock_.set(at(10 + 86'401));
    EXPECT_FALSE(scheduledRun().ok());
    EXPECT_EQ(controller().problem(), BackupProblem::stale);
    EXPECT_EQ(controller().warning(),
              "Backups haven't worked for a day: Orrindel can't use /home/ada/Backups as a "
              "backup folder. Nothing was written.");
}

TEST_F(BackupRuns, KeyringUnreadableAtLaunch) {
    make();
    ASSERT_TRUE(turnOn().ok());
    checked_->afterRawItem = [](const std::string&, const std::string&, std::optional<RawItem>&) {
        throw StoreError::unavailable("locked");
    };
    make();
    // A keyring that can't be read is kept apart from one without a key: the controller doesn't
    // know whether backups are on and must not treat them as off.
    EXPECT_FALSE(controller().keyKnown());
    EXPECT_EQ(controller().keyState(), BackupKeyState::unreadable);
    controller().noteChange();
    EXPECT_EQ(controller().keyState(), BackupKeyState::unreadable);
    checked_->afterRawItem = nullptr;
    controller().refreshKeyItem();
    settle();
    // The settings still hold the confirmation from the turn-on, so once the key can be read again
    // no password has to be entered.
    EXPECT_EQ(controller().keyState(), BackupKeyState::confirmed);
}

TEST_F(BackupRuns, FolderSettingOfAnotherKindFallsBackToTheDefault) {
    make();
    // A number is not a path, and the relative path below would depend on the working directory;
    // both are passed over in favour of the default folder.
    settings_->setValue("backupFolder", 5);
    EXPECT_EQ(controller().folder(), folder_);
    settings_->setValue("backupFolder", QStringLiteral("relative/folder"));
    EXPECT_EQ(controller().folder(), folder_);
}

TEST_F(BackupRuns, OnlyTheLatestScanIsApplied) {
    make();
    ASSERT_TRUE(turnOn().ok());
    const Path other = root_ / "Other";
    std::filesystem::create_directory(other);
    // The first scan is held until the second has finished.
    std::atomic<bool> release{false};
    // Blocks only scans of the first folder, so the second scan can overtake it. The flag is
    // atomic because the scan reads it on another thread while the test sets it.
    ops_->beforeFolderSummary = [&](const Path& folder) {
        if (folder == folder_)
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    controller().refreshFolderStatus();
    settings_->setValue("backupFolder", QString::fromStdString(other.string()));
    // Lets settle() return although one task, the blocked scan, is still unfinished; otherwise it
    // would wait for a scan that is released only further down.
    runner_->heldBack = 1;
    controller().refreshFolderStatus();
    settle();
    EXPECT_EQ(controller().backupCount(), 0);
    runner_->heldBack = 0;
    release = true;
    settle();
    // The first folder holds one backup, so a late result applied by mistake would show up here as
    // 1.
    EXPECT_EQ(controller().backupCount(), 0);
}

TEST_F(BackupRuns, ObserversHearOnlyRealChanges) {
    make();
    QSignalSpy changed(&controller(), &BackupController::changed);
    // There is no key yet, so applying an absent key changes nothing and must not send a signal.
    controller().applyKeyItem(std::nullopt);
    EXPECT_EQ(changed.count(), 0);
    const auto revision = controller().revision();
    ASSERT_TRUE(turnOn().ok());
    EXPECT_GT(changed.count(), 0);
    EXPECT_GT(controller().revision(), revision);
}

} // namespace
} // namespace orrindel::testing
