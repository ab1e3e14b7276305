/*
 * Tests what the backup controller does once backups exist: verify, change the password, open,
 * restore, export, move the folder and refuse a second action. The helpers turn the controller's
 * callbacks into returned results, so a test reads as a sequence of steps. Tests usually build the
 * controller with make() and turn backups on, which writes the first backup file. Some then change
 * the settings, the store or the folder behind the controller's back, and call make() again where
 * it has to start from the changed state.
 */
#include "tests/app/backups/ControllerFixture.h"

#include "core/backup/BackupError.h"
#include "core/backup/BackupFilesError.h"

namespace orrindel::testing {
namespace {

// Wraps the controller's asynchronous calls so that each gives its Result directly, and adds
// helpers to find a backup file and recognise an error.
class BackupActions : public ControllerFixture {
  protected:
    Result<void> verify(const std::string& pw) {
        return wait<void>([&](Done<void> d) { controller().verifyNewest(pw, d); });
    }
    Result<void> change(const std::string& current, const std::string& next) {
        return wait<void>([&](Done<void> d) { controller().changePassword(current, next, d); });
    }
    // Hands over store_ as well, so the comparison in the result reflects what the test has left
    // in that store.
    Result<BackupController::OpenedBackup> open(const Path& file, const std::string& pw) {
        return wait<BackupController::OpenedBackup>([&](Done<BackupController::OpenedBackup> d) {
            controller().openBackup(file, pw, store_, d);
        });
    }
    // Takes the first match in directory order, which is unspecified, so the answer is definite
    // only while the folder holds one backup. Tests therefore call it before a second backup is
    // written or after the older one is removed. An empty path means there is none.
    Path onlyBackupIn(const Path& folder) {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".orrindel-backup")
                return entry.path();
        return {};
    }
    // The kind can only be read from the typed exception, so the error is thrown again and caught
    // here. An error of another type gives false; the pointer must not be null.
    static bool isWrongPassword(std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const BackupError& e) {
            return e.kind() == BackupError::Case::wrongPassword;
        } catch (...) {
            return false;
        }
    }
};

TEST_F(BackupActions, VerifyTellsTheRightPasswordFromAWrongOne) {
    make();
    ASSERT_TRUE(turnOn().ok());
    EXPECT_TRUE(verify(password).ok());
    const auto wrong = verify("not the password at all");
    EXPECT_TRUE(isWrongPassword(wrong.error()));
    EXPECT_EQ(messageOf(wrong), "That password doesn't open this backup.");
    // A failed check must release the controller for the next action too.
    EXPECT_EQ(controller().busy(), std::nullopt);
}

TEST_F(BackupActions, VerifyConfirmsTheKeyOnAnotherComputer) {
    make();
    ASSERT_TRUE(turnOn().ok());
    // The key stays in the store while the confirmation, kept in the settings, is lost, just as on
    // a second computer that shares the store.
    settings_->clear();
    make();
    EXPECT_EQ(controller().keyState(), BackupKeyState::unconfirmed);
    ASSERT_TRUE(verify(password).ok());
    EXPECT_EQ(controller().keyState(), BackupKeyState::confirmed);
}

TEST_F(BackupActions, VerifyWithoutBackups) {
    make();
    ASSERT_TRUE(turnOn().ok());
    // Backups stay on and the key stays in place; just the file to check is gone.
    std::filesystem::remove(onlyBackupIn(folder_));
    EXPECT_EQ(caseOf(verify(password)), Case::noBackup);
    EXPECT_EQ(controller().busy(), std::nullopt);
}

TEST_F(BackupActions, NewestBackupMadeWithAnEarlierPassword) {
    make();
    ASSERT_TRUE(turnOn().ok());
    // Taken before the password change, which writes a second backup beside this one.
    const Path oldFile = onlyBackupIn(folder_);
    clock_.advance(5);
    ASSERT_TRUE(change(password, "a brand new password").ok());
    // Only the backup made with the old key is left.
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        if (entry.path() != oldFile)
            std::filesystem::remove(entry.path());
    // Without this the key would still count as confirmed from before, and the check below would
    // prove nothing.
    settings_->remove("confirmedBackupKeyFingerprint");

    const auto result = verify("a brand new password");
    // The password fits the current key but not the file, so the call fails and yet confirms the
    // key.
    EXPECT_EQ(caseOf(result), Case::newestIsOlderKey);
    EXPECT_EQ(controller().keyState(), BackupKeyState::confirmed);

    // The old password opens that file, but it is not the current key's.
    settings_->remove("confirmedBackupKeyFingerprint");
    EXPECT_TRUE(verify(password).ok());
    EXPECT_EQ(controller().keyState(), BackupKeyState::unconfirmed);

    // This password fits neither the current key nor the file's, so the error names the key the
    // file was made with.
    const auto other = verify("neither of the two");
    EXPECT_EQ(caseOf(other), Case::otherKey);
    EXPECT_NE(errorMessage(other.error()).find("This file was made with backup key "),
              std::string::npos);
}

// Opening a file of an earlier key with its password proves that password, not the current
// key: nothing is marked confirmed.
TEST_F(BackupActions, OpeningAnEarlierKeysBackupConfirmsNothing) {
    make();
    ASSERT_TRUE(turnOn().ok());
    const Path oldFile = onlyBackupIn(folder_);
    clock_.advance(5);
    ASSERT_TRUE(change(password, "a brand new password").ok());
    // Read after the password change, to show later that opening the old file does not bring the
    // old key back.
    const auto current = controller().keyFingerprint();
    settings_->remove("confirmedBackupKeyFingerprint");
    make();
    ASSERT_EQ(controller().keyState(), BackupKeyState::unconfirmed);

    ASSERT_TRUE(open(oldFile, password).ok());
    // Looks at the stored setting as well as the state, since a confirmation written for the wrong
    // key would remain there.
    EXPECT_FALSE(settings_->contains("confirmedBackupKeyFingerprint"));
    EXPECT_EQ(controller().keyFingerprint(), current);
    EXPECT_EQ(controller().keyState(), BackupKeyState::unconfirmed);

    // The current key's own file does confirm it.
    std::filesystem::remove(oldFile);
    // With the old file removed, the one left is the backup written by the password change.
    ASSERT_TRUE(open(onlyBackupIn(folder_), "a brand new password").ok());
    EXPECT_EQ(controller().keyState(), BackupKeyState::confirmed);
}

TEST_F(BackupActions, OpenAnotherKeysBackupWithAWrongPassword) {
    make();
    ASSERT_TRUE(turnOn().ok());
    const Path oldFile = onlyBackupIn(folder_);
    clock_.advance(5);
    ASSERT_TRUE(change(password, "a brand new password").ok());
    // A key is present here and the file belongs to a different one, so the answer is otherKey
    // with both keys named, not a plain wrong password.
    const auto result = open(oldFile, "neither of the two");
    ASSERT_FALSE(result.ok());
    try {
        std::rethrow_exception(result.error());
    } catch (const BackupControllerError& e) {
        EXPECT_EQ(e.kind(), Case::otherKey);
        EXPECT_NE(e.first(), e.second());
        EXPECT_EQ(e.first().size(), 9u);
    }
}

TEST_F(BackupActions, OpenWithoutAKeyHereReportsAWrongPassword) {
    make();
    ASSERT_TRUE(turnOn().ok());
    const Path file = onlyBackupIn(folder_);
    // With no current key there is nothing to compare the file's key with, so the same mistake is
    // reported as a wrong password.
    store_->deleteRawItem(store_->backupKeyService(), "current");
    make();
    EXPECT_TRUE(isWrongPassword(open(file, "neither of the two").error()));
}

TEST_F(BackupActions, ABackupThatDecryptsButHoldsNoSnapshotIsDamaged) {
    make();
    ASSERT_TRUE(turnOn().ok());
    // The real key record is used to seal made-up contents, so decryption succeeds and only
    // reading the snapshot can fail.
    const auto item = store_->rawItem(store_->backupKeyService(), "current");
    ASSERT_TRUE(item.has_value());
    const auto record = BackupKeyRecord::decode(toString(item->value));
    ASSERT_TRUE(record.has_value());
    // Two texts are valid JSON without a snapshot in them, the third is not JSON; the message must
    // be the same for each.
    for (const char* plaintext : {"[]", "{\"records\":[]}", "not json"}) {
        const Path file = root_ / "hollow.orrindel-backup";
        // Each round reuses the path, so the previous file goes first; in the first round there is
        // nothing to remove and that is no error.
        std::filesystem::remove(file);
        CoreBackupOperations().writeTo(CoreBackupOperations().seal(toBytes(plaintext), *record),
                                       file);
        const auto opened = open(file, password);
        ASSERT_FALSE(opened.ok()) << plaintext;
        EXPECT_EQ(errorMessage(opened.error()),
                  "This backup is damaged or incomplete, so it can't be opened.")
            << plaintext;
    }
}

TEST_F(BackupActions, OpenCompareAndRestore) {
    make();
    // Added before backups are turned on, so that the first backup contains it.
    addSecretItem("API_KEY", "secret");
    ASSERT_TRUE(turnOn().ok());
    // Removed from the store directly, which leaves the backup as the place to get it back from.
    store_->deleteRawItem(store_->service("shared"), "API_KEY");

    auto opened = open(onlyBackupIn(folder_), password);
    ASSERT_TRUE(opened.ok()) << errorMessage(opened.error());
    const auto& comparison = opened.get().comparison;
    ASSERT_EQ(comparison.secrets.size(), 1u);
    EXPECT_EQ(comparison.secrets[0].status, BackupComparison::Status::missingHere);

    SafeStore safe{.store = checked_, .now = clock_.clock()};
    const auto outcome = wait<BackupRestore::Outcome>([&](Done<BackupRestore::Outcome> d) {
        // The id comes from the comparison, so exactly the secret found missing is chosen.
        controller().restore({comparison.secrets[0].id}, opened.get().snapshot, safe, comparison,
                             d);
    });
    ASSERT_TRUE(outcome.ok()) << errorMessage(outcome.error());
    EXPECT_EQ(outcome.get().restored.size(), 1u);
    EXPECT_TRUE(store_->rawItem(store_->service("shared"), "API_KEY").has_value());
}

TEST_F(BackupActions, ExportWritesTheChosenFileOnly) {
    make();
    ASSERT_TRUE(turnOn().ok());
    const Path target = root_ / "exported.orrindel-backup";
    auto exportTo = [&] {
        return wait<void>([&](Done<void> d) { controller().exportBackup(target, d); });
    };
    const auto lastBackup = controller().lastBackupAt();
    // Moves time on so that an export wrongly counted as a backup would show as a later
    // lastBackupAt().
    clock_.advance(30);
    ASSERT_TRUE(exportTo().ok());
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(controller().lastBackupAt(), lastBackup);
    // The target exists now, so the second export has to fail and leave it alone.
    const auto again = exportTo();
    try {
        std::rethrow_exception(again.error());
    } catch (const BackupFilesError& e) {
        EXPECT_EQ(e.kind(), BackupFilesError::Case::exists);
    } catch (...) {
        ADD_FAILURE() << "an existing file must not be replaced";
    }
}

TEST_F(BackupActions, MovingTheFolderWritesThereAndSwitches) {
    make();
    ASSERT_TRUE(turnOn().ok());
    const Path moved = root_ / "Moved";
    std::filesystem::create_directory(moved);
    clock_.advance(10);
    const auto result = wait<void>([&](Done<void> d) { controller().moveFolder(moved, d); });
    ASSERT_TRUE(result.ok()) << messageOf(result);
    EXPECT_EQ(controller().folder(), moved);
    EXPECT_EQ(backupFiles(moved), 1);
    // The earlier backup stays behind in the old folder, and backupCount() below covers the new
    // folder alone.
    EXPECT_EQ(backupFiles(folder_), 1);
    EXPECT_EQ(controller().backupCount(), 1);
    // The move writes a backup of its own, so the time is that of the move and not of turning on.
    EXPECT_EQ(controller().lastBackupAt(), at(10));
    EXPECT_GT(controller().totalBytes(), 0);
    EXPECT_TRUE(controller().newestBackupDate().has_value());
}

TEST_F(BackupActions, MovingTheFolderWithBackupsOffChangesNothing) {
    make();
    const Path moved = root_ / "Moved";
    std::filesystem::create_directory(moved);
    // Backups were never turned on, so the move is refused before anything is written or the
    // folder is switched.
    const auto result = wait<void>([&](Done<void> d) { controller().moveFolder(moved, d); });
    EXPECT_EQ(caseOf(result), Case::off);
    EXPECT_EQ(controller().folder(), folder_);
    EXPECT_EQ(backupFiles(moved), 0);
}

TEST_F(BackupActions, OneActionAtATime) {
    make();
    ASSERT_TRUE(turnOn().ok());
    std::optional<Result<void>> first;
    // Not waited for: the end needs the event loop, so the controller is still busy on the next
    // line.
    controller().backUpNow(true, [&](Result<void> r) { first.emplace(std::move(r)); });
    EXPECT_EQ(controller().busy(), "Backing up\u2026");
    const auto second = wait<void>([&](Done<void> d) { controller().verifyNewest(password, d); });
    EXPECT_EQ(caseOf(second), Case::busy);
    // Lets the first backup finish. Its end writes to a local variable, so it must have run before
    // the test returns.
    settle();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->ok());
    EXPECT_EQ(controller().busy(), std::nullopt);
}

} // namespace
} // namespace orrindel::testing
