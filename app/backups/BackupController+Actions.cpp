#include "app/backups/BackupController.h"

#include "core/backup/BackupError.h"

namespace orrindel {
namespace {

using Case = BackupControllerError::Case;

struct Opened {
    BackupSnapshot snapshot;
    Bytes fileFingerprint;
    std::optional<Bytes> current;
};

std::optional<Bytes> currentFingerprint(SecretStore& store) {
    try {
        const auto item =
            store.rawItem(store.backupKeyService(), std::string(BackupKeyRecord::account));
        if (!item)
            return std::nullopt;
        if (auto record = BackupKeyRecord::decode(toString(item->value)))
            return record->fingerprint;
    } catch (const std::exception&) {
        // Without a readable current key every refusal of the password is a wrong password.
    }
    return std::nullopt;
}

// Opens the file and proves it whole. A password that doesn't open a file sealed to another
// key than the current one is told apart, so the user learns which password the file needs.
Opened openAndCheck(BackupOperations& ops, SecretStore& store, const BackupOperations::Path& file,
                    std::string_view password) {
    const std::optional<Bytes> current = currentFingerprint(store);
    try {
        BackupSnapshot snapshot = ops.decodeSnapshot(ops.openFile(file, password));
        return Opened{std::move(snapshot), ops.readHeader(file).fingerprint, current};
    } catch (const BackupError& e) {
        if (e.kind() != BackupError::Case::wrongPassword)
            throw;
        std::optional<Bytes> fileFingerprint;
        try {
            fileFingerprint = ops.readHeader(file).fingerprint;
        } catch (const std::exception&) {
        }
        if (!fileFingerprint || !current || *fileFingerprint == *current)
            throw BackupError(BackupError::Case::wrongPassword);
        throw BackupControllerError::otherKey(fingerprintText(*fileFingerprint),
                                              fingerprintText(*current));
    }
}

} // namespace

void BackupController::noteOpenedKey(const Bytes& fileFingerprint,
                                     const std::optional<Bytes>& current) {
    assign(keyFingerprint_, current);
    if (current && fileFingerprint == *current)
        writeSetting(BackupSettings::confirmedBackupKeyFingerprint,
                     fingerprintHex(fileFingerprint));
}

void BackupController::verifyNewest(std::string typed, Done<void> done) {
    whileBusy<void>(
        "Checking the newest backup\u2026",
        [this, password = sharePassword(typed)](Done<void> end) {
            inBackground<Verification>(
                WorkPriority::userInitiated,
                [store = store_, ops = operations_, folder = folder(), password] {
                    const auto summary = ops->folderSummary(folder);
                    if (!summary.newest)
                        throw BackupControllerError::of(Case::noBackup);
                    try {
                        const Opened opened =
                            openAndCheck(*ops, *store, *summary.newest, password->text());
                        return Verification{opened.fileFingerprint, opened.current, false};
                    } catch (const BackupControllerError& e) {
                        if (e.kind() != Case::otherKey)
                            throw;
                        const BackupControllerError otherKey = e;
                        // The newest file may be older than the key: the password still counts
                        // when it is the current key's.
                        const BackupKeyRecord record = loadKeyRecord(*store);
                        if (!ops->isPasswordFor(record, password->text()))
                            throw otherKey;
                        return Verification{record.fingerprint, record.fingerprint, true};
                    }
                },
                [this, end = std::move(end)](Result<Verification> result) {
                    if (!result.ok()) {
                        end(Result<void>::failure(result.error()));
                        return;
                    }
                    const Verification& checked = result.get();
                    noteOpenedKey(checked.fileFingerprint, checked.current);
                    end(checked.older
                            ? Result<void>::failure(controllerError(Case::newestIsOlderKey))
                            : Result<void>::success());
                });
        },
        std::move(done));
}

void BackupController::openBackup(Path file, std::string typed,
                                  std::shared_ptr<SecretStore> compareWith,
                                  Done<OpenedBackup> done) {
    whileBusy<OpenedBackup>(
        "Opening the backup\u2026",
        [this, file = std::move(file), password = sharePassword(typed),
         compareWith = std::move(compareWith)](Done<OpenedBackup> end) {
            inBackground<std::pair<OpenedBackup, Verification>>(
                WorkPriority::userInitiated,
                [store = store_, ops = operations_, file, password, compareWith] {
                    Opened opened = openAndCheck(*ops, *store, file, password->text());
                    BackupComparison comparison = ops->compare(opened.snapshot, *compareWith);
                    return std::pair{
                        OpenedBackup{std::move(opened.snapshot), std::move(comparison)},
                        Verification{opened.fileFingerprint, opened.current, false}};
                },
                [this, end = std::move(end)](Result<std::pair<OpenedBackup, Verification>> result) {
                    if (!result.ok()) {
                        end(Result<OpenedBackup>::failure(result.error()));
                        return;
                    }
                    auto& [backup, keys] = result.get();
                    noteOpenedKey(keys.fileFingerprint, keys.current);
                    end(Result<OpenedBackup>::success(std::move(backup)));
                });
        },
        std::move(done));
}

void BackupController::restore(std::set<std::string> selected, BackupSnapshot snapshot,
                               SafeStore safe, BackupComparison comparison,
                               Done<BackupRestore::Outcome> done) {
    whileBusy<BackupRestore::Outcome>(
        "Restoring\u2026",
        [this, selected = std::move(selected), snapshot = std::move(snapshot),
         safe = std::move(safe),
         comparison = std::move(comparison)](Done<BackupRestore::Outcome> end) {
            inBackground<BackupRestore::Outcome>(
                WorkPriority::userInitiated,
                [ops = operations_, selected, snapshot, safe, comparison] {
                    return ops->restore(selected, snapshot, safe, comparison);
                },
                std::move(end));
        },
        std::move(done));
}

void BackupController::exportBackup(Path destination, Done<void> done) {
    whileBusy<void>(
        "Exporting\u2026",
        [this, destination = std::move(destination)](Done<void> end) {
            inBackground<void>(
                WorkPriority::userInitiated,
                [store = store_, ops = operations_, computerName = computerName_,
                 version = appVersion_, time = now(), destination] {
                    const BackupKeyRecord record = loadKeyRecord(*store);
                    const auto snapshot = ops->snapshot(*store, computerName, version, time);
                    ops->writeTo(ops->seal(snapshot.encoded, record), destination);
                },
                std::move(end));
        },
        std::move(done));
}

} // namespace orrindel
