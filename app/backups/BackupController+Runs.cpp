#include "app/backups/BackupController.h"

#include "app/backups/BackupFailure.h"

namespace orrindel {

void BackupController::backUpNow(bool manual, Done<void> done) {
    whileBusy<void>(
        "Backing up\u2026", [this, manual](Done<void> end) { performRun(manual, std::move(end)); },
        std::move(done));
}

void BackupController::performRun(bool manual, Done<void> end) {
    const Date time = now();
    const std::int64_t count = changeCount_;
    std::optional<std::string> previous;
    if (!manual)
        previous = settings_.text(BackupSettings::lastBackupHash);

    inBackground<RunResult>(
        WorkPriority::userInitiated,
        [store = store_, ops = operations_, computerName = computerName_, folder = folder(),
         version = appVersion_, time, previous]() -> RunResult {
            const BackupKeyRecord record = loadKeyRecord(*store);
            const auto snapshot = ops->snapshot(*store, computerName, version, time);
            if (previous && *previous == snapshot.digest)
                return Unchanged{record.fingerprint};
            const Bytes sealed = ops->seal(snapshot.encoded, record);
            ops->writeNew(sealed, folder, ops->fileName(time, computerName));
            return Written{snapshot.digest, record.fingerprint};
        },
        [this, time, count, end = std::move(end)](Result<RunResult> result) {
            if (!result.ok()) {
                try {
                    std::rethrow_exception(result.error());
                } catch (const BackupControllerError& e) {
                    if (e.kind() == BackupControllerError::Case::off) {
                        // The key item is gone: backups are off, which is no failure.
                        applyKeyItem(std::nullopt);
                        end(Result<void>::failure(result.error()));
                        return;
                    }
                } catch (...) {
                }
                ++failuresInARow_;
                lastFailureAt_ = time;
                recordFailure(result.error());
                if (!isPending())
                    writeSetting(BackupSettings::backupPendingSince, time);
                writeSetting(BackupSettings::backupPending, true);
                end(Result<void>::failure(result.error()));
                return;
            }
            const RunResult& run = result.get();
            noteKeyKnown();
            assign(isOn_, true);
            if (const auto* written = std::get_if<Written>(&run)) {
                assign(keyFingerprint_, std::optional<Bytes>(written->fingerprint));
                recordSuccess(written->hash, time, count);
                refreshFolderStatus([end] { end(Result<void>::success()); });
                return;
            }
            assign(keyFingerprint_, std::optional<Bytes>(std::get<Unchanged>(run).fingerprint));
            failuresInARow_ = 0;
            lastFailureAt_.reset();
            if (changeCount_ == count)
                clearPending();
            assign(lastError_, std::optional<std::string>());
            writeSetting(BackupSettings::lastBackupError, std::nullopt);
            writeSetting(BackupSettings::lastBackupErrorLasting, std::nullopt);
            end(Result<void>::success());
        });
}

void BackupController::recordSuccess(const std::string& digest, Date time, std::int64_t count) {
    failuresInARow_ = 0;
    lastFailureAt_.reset();
    writeSetting(BackupSettings::lastBackupAt, time);
    writeSetting(BackupSettings::lastBackupHash, digest);
    // A change noted while the run worked keeps the pending mark for a later run.
    if (changeCount_ == count)
        clearPending();
    assign(lastError_, std::optional<std::string>());
    writeSetting(BackupSettings::lastBackupError, std::nullopt);
    writeSetting(BackupSettings::lastBackupErrorLasting, std::nullopt);
}

void BackupController::recordFailure(std::exception_ptr error) {
    assign(lastError_, std::optional<std::string>(errorMessage(error)));
    writeSetting(BackupSettings::lastBackupError, lastErrorText(error));
    writeSetting(BackupSettings::lastBackupErrorLasting,
                 isLastingError(error) ? std::optional<BackupSettings::Value>(true) : std::nullopt);
}

} // namespace orrindel
