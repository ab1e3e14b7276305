/*
 * Puts entries of Recently Deleted back or removes them for good, and collects what a restore
 * couldn't settle by itself. A restore ends in one of three ways: the entry is back, it becomes a
 * pending conflict the user must answer, or it leaves a failure line. Conflicts and failure lines
 * are members that several methods add to, and the failure alert waits until no conflict is
 * pending. Whatever leaves Recently Deleted is also taken out of the undo record through
 * pruneLastDeletion, before the host reloads its list.
 */
#include "app/deleting/DeletionModel.h"

#include "app/deleting/DeletionHost.h"

#include "app/model/Refusal.h"
#include "app/model/ShownText.h"
#include "core/store/StoreError.h"
#include "core/store/TrashError.h"

#include <algorithm>

namespace orrindel {

namespace {

// The pointer form of dynamic_cast gives null for another exception type, so an unrelated error
// answers false instead of throwing from inside a catch block.
bool isStoreError(const std::exception& error, StoreError::Case kind) {
    auto store = dynamic_cast<const StoreError*>(&error);
    return store && store->kind() == kind;
}

bool isTrashError(const std::exception& error, TrashError::Case kind) {
    auto trash = dynamic_cast<const TrashError*>(&error);
    return trash && trash->kind() == kind;
}

// The batch to restore as a whole: only when the entries are exactly the listed entries of one
// batch (in any order) and one of them can be read. Anything less is restored entry by entry,
// so no entry the user didn't choose comes back.
std::optional<std::string> wholeBatch(const std::vector<TrashEntry>& entries,
                                      const std::vector<TrashEntry>& listed) {
    if (entries.empty() || !entries.front().batch)
        return std::nullopt;
    const std::string batch = *entries.front().batch;
    std::set<std::string> chosen;
    bool readable = false;
    for (const auto& entry : entries) {
        // The batch is optional, and an empty one compares unequal to a string, so a single entry
        // without a batch also rules out the whole-batch restore.
        if (entry.batch != batch)
            return std::nullopt;
        chosen.insert(entry.id);
        readable = readable || entry.isReadable;
    }
    if (!readable)
        return std::nullopt;
    // With entries 1, 2 and 3 listed under the batch, choosing 3, 1, 2 passes, while choosing 1
    // and 2 stops here at 3 and falls back to restoring one by one.
    for (const auto& entry : listed)
        if (entry.batch == batch && !chosen.count(entry.id))
            return std::nullopt;
    return batch;
}

} // namespace

// Callers copy the member, edit the copy and hand the complete list back here, so a change always
// passes through assign together with its signal.
void DeletionModel::setPendingRestoreConflicts(std::vector<RestoreConflict> value) {
    assign(pendingRestoreConflicts_, std::move(value),
           &DeletionModel::pendingRestoreConflictsChanged);
}

void DeletionModel::setRestoreFailures(std::vector<std::string> value) {
    assign(restoreFailures_, std::move(value), &DeletionModel::restoreFailuresChanged);
}

void DeletionModel::rebuildTrashRows() {
    assign(trashRows_, TrashRow::make(host_.trashEntries(), trashInPlace_),
           &DeletionModel::trashRowsChanged);
}

void DeletionModel::restoreTrashEntries(const std::vector<TrashEntry>& entries) {
    if (host_.refuseWhilePaused())
        return;
    host_.perform([&] { restoreEntries(entries); });
}

void DeletionModel::restoreEntries(const std::vector<TrashEntry>& entries) {
    if (auto batch = wholeBatch(entries, safe_.recentlyDeleted())) {
        auto outcome = safe_.restoreBatch(*batch);
        reportBatchRestore(outcome.taken, outcome.failed, *batch);
    } else {
        for (const auto& entry : entries)
            restoreEntry(entry);
    }

    // Listed again after the restore, because an entry that ended in a conflict or a failure is
    // still in Recently Deleted and must stay undoable. Only entries missing from the new list are
    // pruned from the undo record.
    std::set<std::string> stillListed;
    for (const auto& entry : safe_.recentlyDeleted())
        stillListed.insert(entry.id);
    std::vector<TrashEntry> gone;
    for (const auto& entry : entries)
        if (!stillListed.count(entry.id))
            gone.push_back(entry);
    pruneLastDeletion(gone);
}

// True only when the entry is back. A taken name or differing project settings become a pending
// conflict and give false, so a caller's loop goes on with the next entry; any other error is
// rethrown and ends that loop.
bool DeletionModel::restoreEntry(const TrashEntry& entry) {
    try {
        safe_.restore(entry);
        return true;
    } catch (const StoreError& error) {
        if (error.kind() != StoreError::Case::secretExists)
            throw;
        auto conflicts = pendingRestoreConflicts_;
        conflicts.push_back(makeRestoreConflict(entry));
        setPendingRestoreConflicts(std::move(conflicts));
    } catch (const TrashError& error) {
        if (error.kind() != TrashError::Case::projectSettingsDiffer)
            throw;
        auto conflicts = pendingRestoreConflicts_;
        conflicts.push_back(settingsConflict(entry));
        setPendingRestoreConflicts(std::move(conflicts));
    }
    return false;
}

RestoreConflict DeletionModel::makeRestoreConflict(const TrashEntry& entry) {
    std::set<std::string> taken;
    // The listing only improves the suggested name. If it fails, the suggestion is made from the
    // names gathered so far, and should it clash, resolveRestoreConflict asks again.
    try {
        for (const auto& summary : host_.store().listSecrets(entry.project))
            taken.insert(summary.name);
    } catch (...) {
    }
    return {QUuid::createUuid(), entry, SafeStore::suggestedRestoreName(entry.name, taken),
            std::nullopt};
}

// Builds the same error the store raises for this project, just to use its message as the
// explanation; makeRestoreConflict leaves that field unset.
RestoreConflict DeletionModel::settingsConflict(const TrashEntry& entry) const {
    return {QUuid::createUuid(), entry, std::string(),
            shownText(TrashError::projectSettingsDiffer(entry.project).message())};
}

void DeletionModel::reportBatchRestore(const std::vector<TrashEntry>& taken,
                                       const std::vector<BatchRestore::Failure>& failed,
                                       const std::string& batch) {
    auto conflicts = pendingRestoreConflicts_;
    for (const auto& entry : taken)
        conflicts.push_back(makeRestoreConflict(entry));
    auto failures = restoreFailures_;
    for (const auto& failure : failed) {
        // Differing settings are a question, not a failure, but the question needs the batch's
        // project entry, which is still listed as it wasn't restored. If it can't be found or the
        // listing fails, the case ends up as an ordinary failure line.
        if (failure.error && failure.error->kind() == TrashError::Case::projectSettingsDiffer) {
            std::optional<TrashEntry> projectEntry;
            try {
                for (const auto& entry : safe_.recentlyDeleted())
                    if (entry.batch == batch && entry.kind == TrashEntry::Kind::project) {
                        projectEntry = entry;
                        break;
                    }
            } catch (...) {
            }
            if (projectEntry) {
                conflicts.push_back(settingsConflict(*projectEntry));
                continue;
            }
        }
        failures.push_back(shownText(failure.name) + ": " + shownText(failure.message));
    }
    // Both lists are stored before showRestoreFailures runs, since it reads the members to decide
    // whether the alert may appear yet.
    setPendingRestoreConflicts(std::move(conflicts));
    setRestoreFailures(std::move(failures));
    showRestoreFailures();
}

void DeletionModel::resolveRestoreConflict(RestoreConflict conflict, RestoreConflictAnswer answer) {
    if (host_.refuseWhilePaused())
        return;
    auto conflicts = pendingRestoreConflicts_;
    std::erase_if(conflicts, [&](const RestoreConflict& c) { return c.id == conflict.id; });
    // Passed as a copy, not moved: the handlers below put a new conflict into this same list when
    // the answer fails.
    setPendingRestoreConflicts(conflicts);

    try {
        if (answer == RestoreConflictAnswer::renamed)
            safe_.restoreAs(conflict.entry, conflict.suggestedName);
        else
            safe_.restoreReplacing(conflict.entry);
        // The entry is back: an undo of it would find nothing to restore.
        pruneLastDeletion({conflict.entry});
    } catch (const std::exception& error) {
        if (isStoreError(error, StoreError::Case::secretExists)) {
            // The name can be taken again by the time the user answers. The question returns at
            // the front, ahead of the other pending ones, with a new id and a suggestion worked
            // out from the current names.
            conflicts.insert(conflicts.begin(), makeRestoreConflict(conflict.entry));
            setPendingRestoreConflicts(std::move(conflicts));
        } else if (isTrashError(error, TrashError::Case::projectSettingsDiffer)) {
            conflicts.insert(conflicts.begin(), settingsConflict(conflict.entry));
            setPendingRestoreConflicts(std::move(conflicts));
        } else {
            auto failures = restoreFailures_;
            failures.push_back(shownText(conflict.entry.name) + ": " + shownErrorMessage(error));
            setRestoreFailures(std::move(failures));
        }
    }
    host_.noteChange();
    host_.reload();
}

void DeletionModel::dismissRestoreConflict(const QUuid& id) {
    auto conflicts = pendingRestoreConflicts_;
    std::erase_if(conflicts, [&](const RestoreConflict& c) { return c.id == id; });
    setPendingRestoreConflicts(std::move(conflicts));
}

void DeletionModel::showRestoreFailures() {
    // While a conflict is pending the lines stay in restoreFailures_, so later failures join them
    // in one alert. They are cleared once handed to the alert, so none is shown twice.
    if (!pendingRestoreConflicts_.empty() || restoreFailures_.empty())
        return;
    std::string text;
    for (const auto& line : restoreFailures_)
        text += (text.empty() ? "" : "\n") + line;
    host_.setAlert(AppAlert::make("Not everything was restored", text));
    setRestoreFailures({});
}

std::string DeletionModel::deletePermanentlyMessage() const {
    // The keyring isn't shared between computers here, so the sentence doesn't promise it.
    std::string text = "This removes it from Recently Deleted. It can't be undone in Orrindel.";
    if (host_.backupsAreOn())
        text += " A copy may still be in your backups.";
    return text;
}

void DeletionModel::deletePermanently(const std::vector<TrashEntry>& entries) {
    if (host_.refuseWhilePaused())
        return;
    try {
        for (const auto& entry : entries)
            safe_.deleteNow(entry);
        pruneLastDeletion(entries);
    } catch (...) {
        host_.showError(std::current_exception());
    }
    // Runs after a failure too: entries ahead of the one that failed are already gone, so the
    // backups and the list must still learn of it.
    host_.noteChange();
    host_.reload();
}

void DeletionModel::moveUnreadableToRecentlyDeleted(const std::vector<UnreadableItem>& items) {
    host_.perform([&] {
        // An item whose attributes can't be read stays: no copy of it could be kept.
        for (const auto& item : items)
            if (canBeMovedToRecentlyDeleted(item))
                safe_.removeUnreadable(item);
    });
}

void DeletionModel::emptyRecentlyDeleted() {
    if (host_.refuseWhilePaused())
        return;
    // Only what the window lists: entries that arrived since stay.
    const std::vector<TrashEntry> listed = host_.trashEntries();
    try {
        safe_.deleteAllNow(listed);
        pruneLastDeletion(listed);
    } catch (...) {
        host_.showError(std::current_exception());
    }
    host_.noteChange();
    host_.reload();
}

} // namespace orrindel
