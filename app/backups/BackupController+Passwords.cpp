#include "app/backups/BackupController.h"

#include "app/backups/PasswordRules.h"
#include "core/backup/BackupFilesError.h"
#include "core/backup/PasswordBytes.h"
#include "core/store/StoreError.h"

namespace orrindel {
namespace {

using Case = BackupControllerError::Case;

const std::string& keyAccount() {
    static const std::string account(BackupKeyRecord::account);
    return account;
}

// The key item read back after a write must hold exactly the record that was written.
void verifyStoredKey(SecretStore& store, const BackupKeyRecord& record) {
    const auto back = store.rawItem(store.backupKeyService(), keyAccount());
    if (!back)
        throw BackupControllerError::of(Case::keyNotVerified);
    const auto stored = BackupKeyRecord::decode(toString(back->value));
    if (!stored)
        throw BackupControllerError::of(Case::keyUnreadable);
    if (*stored != record)
        throw BackupControllerError::of(Case::keyNotVerified);
}

} // namespace

void BackupController::applyNewKey(const BackupKeyRecord& record) {
    noteKeyKnown();
    assign(isOn_, true);
    assign(keyFingerprint_, std::optional<Bytes>(record.fingerprint));
    writeSetting(BackupSettings::confirmedBackupKeyFingerprint, fingerprintHex(record.fingerprint));
}

void BackupController::confirmPassword(std::string typed, Done<void> done) {
    whileBusy<void>(
        "Checking the backup password\u2026",
        [this, password = sharePassword(typed)](Done<void> end) {
            inBackground<BackupKeyRecord>(
                WorkPriority::userInitiated,
                [store = store_, ops = operations_, password] {
                    const auto first = store->rawItem(store->backupKeyService(), keyAccount());
                    if (!first)
                        throw BackupControllerError::of(Case::off);
                    const auto record = BackupKeyRecord::decode(toString(first->value));
                    if (!record)
                        throw BackupControllerError::of(Case::keyUnreadable);
                    if (!ops->isPasswordFor(*record, password->text()))
                        throw BackupControllerError::of(Case::wrongCurrentPassword);
                    const auto second = store->rawItem(store->backupKeyService(), keyAccount());
                    if (second != first)
                        throw BackupControllerError::of(Case::keyChangedWhileChecking);
                    return *record;
                },
                [this, end = std::move(end)](Result<BackupKeyRecord> result) {
                    if (result.ok())
                        applyNewKey(result.get());
                    end(result.ok() ? Result<void>::success()
                                    : Result<void>::failure(result.error()));
                });
        },
        std::move(done));
}

void BackupController::turnOn(std::string typed, std::string confirmation, Path folder,
                              Done<void> done) {
    const SharedPassword password = sharePassword(typed);
    const SharedPassword repeated = sharePassword(confirmation);
    auto refuse = [&done](Case c) { finish(done, Result<void>::failure(controllerError(c))); };
    if (refusesKeyChanges_())
        return refuse(Case::waitingForSync);
    const bool longEnough = isLongEnoughPassword(password->text());
    if (!samePassword(password->text(), repeated->text()))
        return refuse(longEnough ? Case::passwordsDiffer : Case::passwordTooShort);
    if (refusesKeyChanges_())
        return refuse(Case::waitingForSync);
    if (!longEnough)
        return refuse(Case::passwordTooShort);

    whileBusy<void>(
        "Turning on backups\u2026",
        [this, password, folder = std::move(folder)](Done<void> end) {
            assign(isTurningOn_, true);
            const Date time = now();
            const std::int64_t start = changeCount_;
            Done<void> finishTurningOn = [this, end = std::move(end)](Result<void> result) {
                finishTurnOn();
                end(std::move(result));
            };
            inBackground<NewKey>(
                WorkPriority::userInitiated,
                [store = store_, ops = operations_, password, rounds = rounds_, folder, time,
                 computerName = computerName_, version = appVersion_] {
                    if (store->rawItem(store->backupKeyService(), keyAccount()))
                        throw BackupControllerError::of(Case::alreadyOn);
                    const BackupKeyRecord record = ops->makeKeyRecord(password->text(), rounds);
                    const auto snapshot = ops->snapshot(*store, computerName, version, time);
                    const Bytes sealed = ops->seal(snapshot.encoded, record);
                    const Path file =
                        ops->writeNew(sealed, folder, ops->fileName(time, computerName));
                    // Proves the password opens what was just written before the key is kept.
                    if (ops->decodeSnapshot(ops->openFile(file, password->text())).records !=
                        snapshot.snapshot.records)
                        throw BackupControllerError::testFailed(file.string());
                    try {
                        store->addRawItem(record.item(*store));
                        verifyStoredKey(*store, record);
                    } catch (const StoreError& e) {
                        if (e.kind() == StoreError::Case::secretExists)
                            throw BackupControllerError::of(Case::turnedOnElsewhere);
                        throw BackupControllerError::turnOnFileLeft(e.message());
                    } catch (const std::exception& e) {
                        throw BackupControllerError::turnOnFileLeft(e.what());
                    }
                    return NewKey{record, snapshot.digest};
                },
                [this, folder, time, start,
                 finishTurningOn = std::move(finishTurningOn)](Result<NewKey> result) {
                    if (!result.ok()) {
                        finishTurningOn(Result<void>::failure(result.error()));
                        return;
                    }
                    const NewKey& key = result.get();
                    applyNewKey(key.record);
                    writeSetting(BackupSettings::backupFolder, folder.string());
                    recordSuccess(key.digest, time, start);
                    refreshFolderStatus(
                        [finishTurningOn] { finishTurningOn(Result<void>::success()); });
                });
        },
        std::move(done));
}

void BackupController::finishTurnOn() {
    assign(isTurningOn_, false);
    auto waiters = std::move(turnOnWaiters_);
    turnOnWaiters_.clear();
    for (auto& resume : waiters)
        resume();
}

void BackupController::turnOnFinished(std::function<void()> resume) {
    if (!isTurningOn_) {
        resume();
        return;
    }
    turnOnWaiters_.push_back(std::move(resume));
}

void BackupController::changePassword(std::string typedCurrent, std::string typedNew,
                                      Done<void> done) {
    const SharedPassword current = sharePassword(typedCurrent);
    const SharedPassword newPassword = sharePassword(typedNew);
    auto refuse = [&done](Case c) { finish(done, Result<void>::failure(controllerError(c))); };
    if (refusesKeyChanges_())
        return refuse(Case::waitingForSync);
    if (!isLongEnoughPassword(newPassword->text()))
        return refuse(Case::passwordTooShort);

    whileBusy<void>(
        "Changing the backup password\u2026",
        [this, current, newPassword](Done<void> end) {
            const Date time = now();
            const std::int64_t start = changeCount_;
            inBackground<NewKey>(
                WorkPriority::userInitiated,
                [store = store_, ops = operations_, current, newPassword, rounds = rounds_,
                 folder = folder(), time, computerName = computerName_, version = appVersion_] {
                    const auto first = store->rawItem(store->backupKeyService(), keyAccount());
                    if (!first)
                        throw BackupControllerError::of(Case::off);
                    const auto old = BackupKeyRecord::decode(toString(first->value));
                    if (!old)
                        throw BackupControllerError::of(Case::keyUnreadable);
                    if (!ops->isPasswordFor(*old, current->text()))
                        throw BackupControllerError::of(Case::wrongCurrentPassword);
                    const BackupKeyRecord record = ops->makeKeyRecord(newPassword->text(), rounds);
                    const auto snapshot = ops->snapshot(*store, computerName, version, time);
                    const Bytes sealed = ops->seal(snapshot.encoded, record);
                    Path file;
                    try {
                        file = ops->writeNew(sealed, folder, ops->fileName(time, computerName));
                    } catch (const BackupFilesError& e) {
                        if (e.kind() == BackupFilesError::Case::notVerified)
                            throw BackupControllerError::testFileLeft(e.message());
                        throw;
                    }
                    // From here on a test file exists, and every failure says so.
                    try {
                        if (ops->decodeSnapshot(ops->openFile(file, newPassword->text())).records !=
                            snapshot.snapshot.records)
                            throw BackupControllerError::testFailed(file.string());
                        const auto second = store->rawItem(store->backupKeyService(), keyAccount());
                        if (second != first)
                            throw BackupControllerError::of(Case::keyChangedMeanwhile);
                        RawItem replaced = *first;
                        replaced.value = toBytes(record.json());
                        store->updateRawItem(replaced);
                        verifyStoredKey(*store, record);
                    } catch (const std::exception& e) {
                        throw BackupControllerError::testFileLeft(e.what());
                    }
                    return NewKey{record, snapshot.digest};
                },
                [this, time, start, end = std::move(end)](Result<NewKey> result) {
                    if (!result.ok()) {
                        end(Result<void>::failure(result.error()));
                        return;
                    }
                    const NewKey& key = result.get();
                    applyNewKey(key.record);
                    recordSuccess(key.digest, time, start);
                    refreshFolderStatus([end] { end(Result<void>::success()); });
                });
        },
        std::move(done));
}

} // namespace orrindel
