#pragma once

#include "app/model/ChangeSignal.h"
#include "app/model/DeletionUndo.h"
#include "app/model/PartialFailure.h"
#include "app/model/RestoreConflict.h"
#include "app/model/TrashRow.h"
#include "app/model/UndoRegistrar.h"
#include "core/store/SafeStore.h"
#include "core/store/SecretSummary.h"
#include "core/store/TrashEntry.h"

#include <QObject>
#include <QUuid>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orrindel {

class DeletionHost;

// Deleting secrets and projects, taking the last deletion back, and Recently Deleted: its rows,
// restores and their conflicts, and removing entries for good. Lives on the main thread; each
// member that views follow has its own change signal, emitted when an assignment changed it,
// followed by `changed`.
class DeletionModel : public QObject {
    Q_OBJECT

  public:
    // The host and the safe store must outlive the model.
    DeletionModel(DeletionHost& host, const SafeStore& safe, QObject* parent = nullptr);
    ~DeletionModel() override;

    // --- Deleting and undo (DeletionModel.cpp) -------------------------------------------
    // The secrets whose deletion waits for the user's confirmation.
    const std::optional<std::vector<SecretSummary>>& pendingDelete() const {
        return pendingDelete_;
    }
    void setPendingDelete(std::optional<std::vector<SecretSummary>> value);
    // The last deletion, offered by the undo banner and the window's undo stack.
    const std::optional<DeletionUndo>& lastDeletion() const { return lastDeletion_; }
    void setLastDeletion(std::optional<DeletionUndo> value);
    // The deletion whose undo banner the user closed.
    const std::optional<QUuid>& undoBannerHiddenID() const { return undoBannerHiddenID_; }
    void setUndoBannerHiddenID(std::optional<QUuid> value);

    void deleteSecret(const SecretSummary& summary);
    void deleteSecrets(const std::vector<SecretSummary>& summaries);
    void deleteProject(const std::string& project);
    // Replaces the registered undo action by one for lastDeletion; none while paused. The main
    // window calls it whenever lastDeletion's id or the paused state changes.
    void registerDeletionUndo(UndoRegistrar& undo);
    void undoLastDeletion();
    // The body of the undo; throws. Adds the ids of the secrets it put back to `restored`.
    void performDeletionUndo(const DeletionUndo& record, std::vector<std::string>& restored);
    // Keeps lastDeletion in step after these entries were restored or removed for good.
    void pruneLastDeletion(const std::vector<TrashEntry>& removed);

    // --- Recently Deleted (DeletionModel+Trash.cpp) --------------------------------------
    // Rows rebuilt from the host's listed entries by `rebuildTrashRows`.
    const std::vector<TrashRow>& trashRows() const { return trashRows_; }
    void rebuildTrashRows();
    // The listed entries whose secret is still in place with the kept value and details (found
    // with each listing); restoring one of them only removes it.
    const std::set<std::string>& trashEntriesInPlace() const { return trashInPlace_; }
    void setTrashEntriesInPlace(std::set<std::string> value) { trashInPlace_ = std::move(value); }
    const std::vector<RestoreConflict>& pendingRestoreConflicts() const {
        return pendingRestoreConflicts_;
    }
    void setPendingRestoreConflicts(std::vector<RestoreConflict> value);
    // What could not be restored, shown together once no conflict is left.
    const std::vector<std::string>& restoreFailures() const { return restoreFailures_; }
    void setRestoreFailures(std::vector<std::string> value);

    void restoreTrashEntries(const std::vector<TrashEntry>& entries);
    void restoreEntries(const std::vector<TrashEntry>& entries);
    // False when the entry waits for a conflict's answer instead.
    bool restoreEntry(const TrashEntry& entry);
    RestoreConflict makeRestoreConflict(const TrashEntry& entry);
    void reportBatchRestore(const std::vector<TrashEntry>& taken,
                            const std::vector<BatchRestore::Failure>& failed,
                            const std::string& batch);
    // Takes the conflict by value: callers pass the one they read from `pendingRestoreConflicts`,
    // which this replaces.
    void resolveRestoreConflict(RestoreConflict conflict, RestoreConflictAnswer answer);
    void dismissRestoreConflict(const QUuid& id);
    void showRestoreFailures();
    void deletePermanently(const std::vector<TrashEntry>& entries);
    void emptyRecentlyDeleted();
    // Moves each item to Recently Deleted (a verified copy first, then exactly that item goes),
    // stopping at the first failure, which the alert shows.
    void moveUnreadableToRecentlyDeleted(const std::vector<UnreadableItem>& items);
    std::string deletePermanentlyMessage() const;

  signals:
    void pendingDeleteChanged();
    void lastDeletionChanged();
    void undoBannerHiddenIDChanged();
    void trashRowsChanged();
    void pendingRestoreConflictsChanged();
    void restoreFailuresChanged();
    // After each of the signals above.
    void changed();
    // Deleting moved these secrets (ids) to Recently Deleted; the library has read the store
    // again by then.
    void secretsDeleted(const std::vector<std::string>& deleted);
    // An undo put these secrets (ids) back; the library has read the store again by then.
    void deletionUndone(const std::vector<std::string>& restored);

  private:
    template <class T, class Signal> void assign(T& member, T value, Signal signal) {
        assignAndNotify(*this, member, std::move(value), signal);
    }

    void recordDeletion(const std::vector<SecretSummary>& deleted,
                        const std::vector<std::string>& entryIDs);
    RestoreConflict settingsConflict(const TrashEntry& entry) const;

    DeletionHost& host_;
    const SafeStore& safe_;
    std::optional<std::vector<SecretSummary>> pendingDelete_;
    std::optional<DeletionUndo> lastDeletion_;
    std::optional<QUuid> undoBannerHiddenID_;
    std::vector<TrashRow> trashRows_;
    std::set<std::string> trashInPlace_;
    std::vector<RestoreConflict> pendingRestoreConflicts_;
    std::vector<std::string> restoreFailures_;
};

} // namespace orrindel
