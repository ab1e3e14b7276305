#include "app/backups/BackupController.h"

namespace orrindel {

void BackupController::refreshFolderStatus(std::function<void()> done) {
    const std::int64_t scan = ++statusScan_;
    inBackground<FolderStatus>(
        WorkPriority::utility,
        [ops = operations_, folder = folder()] {
            FolderStatus status;
            BackupFiles::FolderSummary summary;
            try {
                summary = ops->folderSummary(folder);
            } catch (const std::exception&) {
                // An unreadable folder shows as empty; the next run reports why.
                return status;
            }
            status.count = summary.count;
            status.totalBytes = summary.totalBytes;
            if (summary.newest)
                status.newestDate = ops->modificationTime(*summary.newest);
            return status;
        },
        [this, scan, done = std::move(done)](Result<FolderStatus> result) {
            // A newer scan has started; its result describes the folder better.
            if (scan == statusScan_) {
                const FolderStatus status = result.ok() ? result.get() : FolderStatus{};
                assign(backupCount_, status.count);
                assign(totalBytes_, status.totalBytes);
                assign(newestBackupDate_, status.newestDate);
            }
            if (done)
                done();
        });
}

void BackupController::moveFolder(Path newFolder, Done<void> done) {
    whileBusy<void>(
        "Moving backups to the new folder\u2026",
        [this, newFolder = std::move(newFolder)](Done<void> end) {
            const Date time = now();
            const std::int64_t count = changeCount_;
            inBackground<std::string>(
                WorkPriority::userInitiated,
                [store = store_, ops = operations_, newFolder, computerName = computerName_,
                 version = appVersion_, time] {
                    const BackupKeyRecord record = loadKeyRecord(*store);
                    const auto snapshot = ops->snapshot(*store, computerName, version, time);
                    const Bytes sealed = ops->seal(snapshot.encoded, record);
                    // The new folder always gets a fresh backup, unchanged content or not.
                    ops->writeNew(sealed, newFolder, ops->fileName(time, computerName));
                    return snapshot.digest;
                },
                [this, newFolder, time, count, end = std::move(end)](Result<std::string> result) {
                    if (!result.ok()) {
                        end(Result<void>::failure(result.error()));
                        return;
                    }
                    writeSetting(BackupSettings::backupFolder, newFolder.string());
                    recordSuccess(result.get(), time, count);
                    refreshFolderStatus([end] { end(Result<void>::success()); });
                });
        },
        std::move(done));
}

} // namespace orrindel
