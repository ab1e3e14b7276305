/*
 * Exercises the password side of the backup controller: turning backups on, confirming a password
 * and changing it. Turning on and changing follow one path: refusals come first, then a test
 * backup is written and opened with the typed password, then the key item goes into the keyring
 * and is read back. The tests break that path at chosen points through hooks on the keyring and
 * file doubles, then look at what is left: the key item, the number of backup files and the
 * controller's state. The controller answers through callbacks, so the helpers wait for a result
 * before returning it. Calling make() again on the same store and settings stands for a restart.
 */
#include "tests/app/backups/ControllerFixture.h"

#include "app/backups/BackupSettings.h"
#include "app/backups/ChangeRecorder.h"
#include "core/store/StoreError.h"

#include <fstream>

namespace orrindel::testing {
namespace {

class BackupPasswords : public ControllerFixture {
  protected:
    // Takes the confirmation separately so that a test can make the two differ, and uses the
    // fixture's folder_ as the backup folder.
    Result<void> turnOnWith(const std::string& pw, const std::string& confirmation) {
        return wait<void>([&](Done<void> d) { controller().turnOn(pw, confirmation, folder_, d); });
    }
    Result<void> confirm(const std::string& pw) {
        return wait<void>([&](Done<void> d) { controller().confirmPassword(pw, d); });
    }
    Result<void> change(const std::string& current, const std::string& next) {
        return wait<void>([&](Done<void> d) { controller().changePassword(current, next, d); });
    }
    // Reads from store_ directly, not through checked_, where the tests install their keyring
    // hooks, so the result is what is really stored even while a hook falsifies reads.
    std::optional<RawItem> keyItem() {
        return store_->rawItem(store_->backupKeyService(), "current");
    }
};

// Paused because the sync is awaited, with no setup choice open, so the refusal expected from it
// is waitingForSync.
struct Paused : ChangePause {
    bool awaitingSync() const override { return true; }
    bool setupChoicePending() const override { return false; }
};

TEST_F(BackupPasswords, TurningOnWritesOneVerifiedBackupAndConfirmsTheKey) {
    make();
    addSecretItem("API_KEY", "secret");
    const auto result = turnOnWith("123456789012", "123456789012");
    ASSERT_TRUE(result.ok()) << messageOf(result);
    EXPECT_EQ(backupFiles(folder_), 1);
    EXPECT_EQ(controller().keyState(), BackupKeyState::confirmed);
    EXPECT_TRUE(controller().isOn());
    EXPECT_TRUE(keyItem().has_value());
    EXPECT_EQ(controller().folder(), folder_);
    // The clock has not moved since the start of the test, so the backup is stamped at offset 0.
    EXPECT_EQ(controller().lastBackupAt(), at(0));
    EXPECT_EQ(controller().backupCount(), 1);
    EXPECT_EQ(controller().busy(), std::nullopt);
    EXPECT_FALSE(controller().isTurningOn());
}

// The second row is both too short and unequal and expects passwordTooShort, which fixes the
// order: length is checked before the confirmation. The third row has 15 characters on both sides,
// so the difference alone refuses it.
TEST_F(BackupPasswords, RefusalsComeBeforeAnyWork) {
    struct Refusal {
        std::string password;
        std::string confirmation;
        BackupControllerError::Case expected;
    };
    const Refusal cases[] = {
        {"12345678901", "12345678901", Case::passwordTooShort},
        {"abc", "xyz", Case::passwordTooShort},
        {"correct horse 1", "correct horse 2", Case::passwordsDiffer},
    };
    make();
    for (const auto& c : cases) {
        const auto result = turnOnWith(c.password, c.confirmation);
        EXPECT_EQ(caseOf(result), c.expected) << c.password;
    }
    EXPECT_EQ(messageOf(turnOnWith("12345678901", "12345678901")),
              "Use at least 12 characters. A passphrase of several words is easier to remember.");
    // A refused password must cost nothing: no file is written, and the secrets are not even read
    // for a snapshot.
    EXPECT_EQ(ops_->writes, 0);
    EXPECT_EQ(ops_->snapshots, 0);
    EXPECT_FALSE(keyItem().has_value());
    EXPECT_EQ(controller().keyState(), BackupKeyState::absent);
}

TEST_F(BackupPasswords, LengthCountsCharactersAsSeenNotBytes) {
    make();
    // Eleven accented letters and an emoji family: twelve characters, far more bytes.
    const std::string twelve = "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
                               "\u00e9\U0001F468\u200D\U0001F469\u200D\U0001F467";
    // Eleven letters, each an e followed by a combining accent: 22 code points and 33 bytes in
    // UTF-8. A count of code points or bytes would accept it, while a count of characters as seen
    // gives 11 and refuses it.
    const std::string eleven = "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e"
                               "\u0301e\u0301";
    EXPECT_EQ(caseOf(turnOnWith(eleven, eleven)), Case::passwordTooShort);
    EXPECT_TRUE(turnOnWith(twelve, twelve).ok());
}

// The typed password and its confirmation may reach the controller with the accent as one code
// point or as two. Both have 13 visible characters, so length plays no part. Confirming with the
// decomposed form after turning on with the composed one shows that the key check, and not just
// the comparison of the two fields, treats them as equal.
TEST_F(BackupPasswords, ConfirmationMatchesInAnyCanonicalForm) {
    make();
    const std::string composed = "caf\u00e9 au lait!";
    const std::string decomposed = "cafe\u0301 au lait!";
    const auto result = turnOnWith(composed, decomposed);
    EXPECT_TRUE(result.ok()) << messageOf(result);
    EXPECT_TRUE(confirm(decomposed).ok());
}

TEST_F(BackupPasswords, PausedChangesRefuseKeyChanges) {
    make();
    auto model = std::make_shared<Paused>();
    controller().setRefusesKeyChanges(refusesKeyChangesOf(model));
    // These passwords are also too short and unequal, so getting waitingForSync shows that the
    // pause is checked before the passwords are looked at. The same holds for the short new
    // password in the change below.
    EXPECT_EQ(caseOf(turnOnWith("x", "y")), Case::waitingForSync);
    EXPECT_EQ(caseOf(change("whatever", "short")), Case::waitingForSync);
    model.reset();
    // A model that is gone refuses as well.
    EXPECT_EQ(caseOf(turnOnWith(password, password)), Case::waitingForSync);
    EXPECT_EQ(ops_->writes, 0);
}

TEST_F(BackupPasswords, TurningOnTwiceIsRefused) {
    make();
    ASSERT_TRUE(turnOn().ok());
    // The second attempt must be refused before a test backup is written, which is why the folder
    // still holds one file afterwards.
    EXPECT_EQ(caseOf(turnOn()), Case::alreadyOn);
    EXPECT_EQ(backupFiles(folder_), 1);
}

TEST_F(BackupPasswords, KeyFromAnotherComputerArrivingFirstLeavesTheTestFile) {
    make();
    // Runs just before the controller adds its key and stores a copy of the item with another
    // value, so the controller's own add meets an existing item. It writes to store_ and not
    // checked_, as the hook would otherwise call itself again.
    checked_->beforeAddRawItem = [this](const RawItem& item) {
        RawItem other = item;
        other.value = toBytes("{}");
        store_->addRawItem(other);
    };
    const auto result = turnOn();
    EXPECT_EQ(caseOf(result), Case::turnedOnElsewhere);
    // The test backup was already written when the add lost the race, and it stays in the folder.
    EXPECT_EQ(backupFiles(folder_), 1);
    EXPECT_EQ(controller().busy(), std::nullopt);
    EXPECT_FALSE(controller().isTurningOn());
}

TEST_F(BackupPasswords, FailedKeyWriteNamesTheLeftTestFile) {
    make();
    // The keyring fails at the add, after the test backup has been written and opened. The error
    // must therefore report two things: why the key was not saved, and that a file was left
    // behind.
    checked_->beforeAddRawItem = [](const RawItem&) { throw StoreError::unavailable("locked"); };
    const auto result = turnOn();
    EXPECT_EQ(caseOf(result), Case::turnOnFileLeft);
    EXPECT_EQ(messageOf(result),
              "The keyring isn't available (locked). A test backup made with the password you "
              "typed was left in the backup folder; it can be ignored or deleted by hand.");
}

// Corrupts a backup file just before it is opened.
void flipLastByte(const std::filesystem::path& file) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(-1, std::ios::end);
    const char last = static_cast<char>(f.get());
    // The read moved the position past the last byte, and a file stream needs a seek between
    // reading and writing, so the position is set again before the put.
    f.seekp(-1, std::ios::end);
    // Flipping the lowest bit always gives a different byte, for example 0x41 becomes 0x40, and
    // the file keeps its size.
    f.put(static_cast<char>(last ^ 1));
}

// The key is kept only once the test backup, written with it, opened again with the typed
// password.
TEST_F(BackupPasswords, TurningOnOpensTheTestBackupBeforeKeepingTheKey) {
    make();
    std::vector<Path> opened;
    // Damages the file at the moment it is opened, so the write succeeds and the check after it
    // fails. If the key were stored before that check, the key item would exist at the end of this
    // test.
    ops_->beforeOpenFile = [&](const Path& file) {
        opened.push_back(file);
        flipLastByte(file);
    };
    const auto result = turnOn();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(messageOf(result), "This backup is damaged or incomplete, so it can't be opened.");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].parent_path(), folder_);
    EXPECT_FALSE(keyItem().has_value());
    EXPECT_FALSE(controller().isOn());
}

TEST_F(BackupPasswords, ChangingOpensTheTestBackupBeforeReplacingTheKey) {
    make();
    ASSERT_TRUE(turnOn().ok());
    const auto before = keyItem();
    ops_->beforeOpenFile = [&](const Path& file) { flipLastByte(file); };
    clock_.advance(5);
    const auto result = change(password, "a brand new password");
    EXPECT_EQ(caseOf(result), Case::testFileLeft);
    // The whole stored item is compared, so a key that was rewritten, even under the same
    // password, would be noticed.
    EXPECT_EQ(keyItem(), before);
    // The hook goes first so that no later open is damaged; the old password must then still fit
    // the key.
    ops_->beforeOpenFile = nullptr;
    EXPECT_TRUE(confirm(password).ok());
}

// A key item that reads back other than written is no key: the action says so.
TEST_F(BackupPasswords, TurningOnAndChangingReadTheKeyItemBack) {
    make();
    bool written = false;
    checked_->afterAddRawItem = [&](const RawItem&) { written = true; };
    // Reads before the add pass through untouched, so turning on gets as far as storing the key.
    // From then on the key item reads as absent, which puts the failure at the read-back.
    checked_->afterRawItem = [&](const std::string& service, const std::string&,
                                 std::optional<RawItem>& found) {
        if (written && service == store_->backupKeyService())
            found.reset();
    };
    const auto on = turnOn();
    EXPECT_EQ(caseOf(on), Case::turnOnFileLeft);
    // rfind with position 0 matches only at the start of the text, so this checks the beginning of
    // the message and leaves the rest open.
    EXPECT_EQ(messageOf(on).rfind("Orrindel saved the backup key but couldn't read it back.", 0),
              0u);
    EXPECT_FALSE(controller().isOn());

    // The first part did store the key; the hook only hid it from reads. With the hook gone, a new
    // controller finds the item and is on, which gives the second part its starting state without
    // another turn-on.
    checked_->afterRawItem = nullptr;
    make();
    ASSERT_TRUE(controller().isOn());
    bool updated = false;
    checked_->beforeUpdateRawItem = [&](const RawItem&) {
        violations_.check();
        updated = true;
    };
    checked_->afterRawItem = [&](const std::string& service, const std::string&,
                                 std::optional<RawItem>& found) {
        if (updated && service == store_->backupKeyService())
            found.reset();
    };
    const auto before = controller().keyFingerprint();
    clock_.advance(5);
    const auto changed = change(password, "a brand new password");
    EXPECT_EQ(caseOf(changed), Case::testFileLeft);
    EXPECT_EQ(
        messageOf(changed).rfind("Orrindel saved the backup key but couldn't read it back.", 0),
        0u);
    // After a failed read-back the controller goes on reporting the old key's fingerprint and does
    // not take over the new one.
    EXPECT_EQ(controller().keyFingerprint(), before);
}

TEST_F(BackupPasswords, TurnOnFinishedWaitsForTheTurnOn) {
    make();
    int resumed = 0;
    // With no turn-on under way the callback runs at once, inside the call.
    controller().turnOnFinished([&] { ++resumed; });
    EXPECT_EQ(resumed, 1);
    controller().turnOn(password, password, folder_, {});
    // Both callbacks are queued while the turn-on runs, so the count stays at 1 until settle()
    // lets it finish. It then rises to 3, which shows that a second waiter does not replace the
    // first.
    controller().turnOnFinished([&] { ++resumed; });
    controller().turnOnFinished([&] { ++resumed; });
    EXPECT_EQ(resumed, 1);
    settle();
    EXPECT_EQ(resumed, 3);
}

TEST_F(BackupPasswords, ConfirmingOnAnotherComputer) {
    make();
    ASSERT_TRUE(turnOn().ok());
    // A second computer: the same keyring item, its own settings.
    settings_->clear();
    make();
    // The key item lives in the keyring, but the mark that this computer has confirmed it lives in
    // the settings that were just cleared. A key met for the first time is unconfirmed, yet it is
    // not reported as changed.
    EXPECT_EQ(controller().keyState(), BackupKeyState::unconfirmed);
    EXPECT_EQ(controller().keyChangedNotice(), std::nullopt);
    EXPECT_EQ(caseOf(confirm("not the password")), Case::wrongCurrentPassword);
    EXPECT_EQ(controller().keyState(), BackupKeyState::unconfirmed);
    EXPECT_TRUE(confirm(password).ok());
    EXPECT_EQ(controller().keyState(), BackupKeyState::confirmed);
}

TEST_F(BackupPasswords, ConfirmingWithBackupsOffOrAKeyChangingMeanwhile) {
    make();
    EXPECT_EQ(caseOf(confirm(password)), Case::off);
    ASSERT_TRUE(turnOn().ok());
    int reads = 0;
    checked_->afterRawItem = [&](const std::string&, const std::string&,
                                 std::optional<RawItem>& found) {
        // Counts only reads that found an item. The first gives the key the password is checked
        // against; the second is the controller looking again afterwards, and the altered value
        // there makes it reject the confirmation, although the password was right.
        if (found && ++reads == 2)
            found->value = toBytes("changed elsewhere");
    };
    EXPECT_EQ(caseOf(confirm(password)), Case::keyChangedWhileChecking);
}

TEST_F(BackupPasswords, ChangingThePassword) {
    make();
    ASSERT_TRUE(turnOn().ok());
    const auto oldFingerprint = controller().keyFingerprint();
    // The new password has 9 characters. The next call has a valid new password but a wrong
    // current one. Both end before a test backup is written, so the folder still holds one file.
    EXPECT_EQ(caseOf(change(password, "too short")), Case::passwordTooShort);
    EXPECT_EQ(caseOf(change("wrong current", "a brand new password")), Case::wrongCurrentPassword);
    EXPECT_EQ(backupFiles(folder_), 1);

    clock_.advance(5);
    const auto result = change(password, "a brand new password");
    ASSERT_TRUE(result.ok()) << messageOf(result);
    // The test backup made with the new password joins the earlier one; the change does not
    // replace or remove the old file.
    EXPECT_EQ(backupFiles(folder_), 2);
    EXPECT_NE(controller().keyFingerprint(), oldFingerprint);
    EXPECT_EQ(controller().keyState(), BackupKeyState::confirmed);
    EXPECT_TRUE(confirm("a brand new password").ok());
    EXPECT_EQ(caseOf(confirm(password)), Case::wrongCurrentPassword);
}

TEST_F(BackupPasswords, PasswordChangedElsewhereDuringAChange) {
    make();
    ASSERT_TRUE(turnOn().ok());
    int reads = 0;
    checked_->afterRawItem = [&](const std::string&, const std::string&,
                                 std::optional<RawItem>& found) {
        // The second successful read comes after the test backup was written, so the change stops
        // with a file left over. The hook alters only the value returned to the controller, and
        // the stored item keeps the old key.
        if (found && ++reads == 2)
            found->value = toBytes("another computer's key");
    };
    clock_.advance(5);
    const auto result = change(password, "a brand new password");
    EXPECT_EQ(caseOf(result), Case::testFileLeft);
    EXPECT_EQ(messageOf(result).rfind("The backup password was changed on another computer at "
                                      "the same moment",
                                      0),
              0u);
    EXPECT_EQ(backupFiles(folder_), 2);
    checked_->afterRawItem = nullptr;
    // The key was not replaced.
    EXPECT_TRUE(confirm(password).ok());
}

TEST_F(BackupPasswords, KeyChangedOnAnotherComputerShowsTheNotice) {
    make();
    ASSERT_TRUE(turnOn().ok());
    // Another computer replaced the key: here it is read back with a new fingerprint.
    auto item = *keyItem();
    auto record = *BackupKeyRecord::decode(toString(item.value));
    // Inverting the bits of the first byte is certain to give a different fingerprint, while the
    // rest of the record stays valid and can still be decoded.
    record.fingerprint[0] ^= 0xff;
    item.value = toBytes(record.json());
    store_->updateRawItem(item);
    // The item was replaced directly in store_, which the controller has not seen; noting a change
    // makes it look at the key item again.
    controller().noteChange();
    EXPECT_EQ(controller().keyState(), BackupKeyState::unconfirmed);
    EXPECT_EQ(controller().keyChangedNotice(),
              "Your backup password was changed on another computer. Enter it here to keep "
              "verifying and restoring.");
    EXPECT_EQ(controller().warning(), controller().keyChangedNotice());
}

} // namespace
} // namespace orrindel::testing
