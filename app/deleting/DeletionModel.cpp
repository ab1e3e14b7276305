/*
 * Moves secrets and whole projects to Recently Deleted and keeps a single record from which the
 * latest deletion can be undone. Each deletion passes the host's pause gate and the check for
 * unsaved edits, then runs inside the host's perform, which shows a failure and reloads. The
 * record names either single entries by id or a project's batch, and undoing follows whichever it
 * holds. Signals about deleted or restored secrets go out after perform returns, and they cover
 * what was done before a failure as well. pruneLastDeletion keeps the record in step when entries
 * leave Recently Deleted by another way.
 */
#include "app/deleting/DeletionModel.h"

#include "app/deleting/DeletionHost.h"
#include "app/model/ListFormat.h"
#include "app/model/Refusal.h"
#include "app/model/Result.h"
#include "app/model/ShownText.h"
#include "core/store/Project.h"
#include "core/store/SecretStore.h"
#include "core/store/TrashError.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <map>
#include <set>

namespace orrindel {

namespace {

DeletionUndo newRecord(std::string message, std::string actionName,
                       std::vector<std::string> entryIDs, std::optional<std::string> batch) {
    return {QUuid::createUuid(), std::move(message), std::move(actionName), std::move(entryIDs),
            std::move(batch)};
}

// The deleted names that another keyring item still answers to: another program stored two items
// under the name, and the one that stood behind the deleted one now stands for it, so commands
// get its value. Asked without values, so the keyring shows no prompt for it.
std::vector<std::string> namesStillStanding(SecretStore& store,
                                            const std::vector<SecretSummary>& deleted) {
    // Holds the accounts of each project already asked about, so the keyring is queried once per
    // project: three secrets deleted from two projects cost two lookups. It must run after the
    // deletion, as a name still found then belongs to another item.
    std::map<std::string, std::set<std::string>> accountsOf;
    std::vector<std::string> standing;
    for (const auto& summary : deleted) {
        auto found = accountsOf.find(summary.project);
        if (found == accountsOf.end()) {
            auto accounts = store.accounts(store.service(summary.project));
            found = accountsOf
                        .emplace(summary.project,
                                 std::set<std::string>(accounts.begin(), accounts.end()))
                        .first;
        }
        if (found->second.contains(summary.name))
            standing.push_back(shownText(summary.name));
    }
    return standing;
}

// The banner's sentence after "Deleted …": which names a duplicate now stands for.
std::string standingText(const std::vector<std::string>& names, bool onlyOne) {
    if (names.empty())
        return {};
    // With one secret deleted, the sentence before this already names it. With five deleted and
    // one name still standing, the name has to be spelled out, in the singular form below.
    if (onlyOne)
        return " A duplicate now takes its place.";
    return (names.size() == 1 ? " A duplicate now takes the place of "
                              : " Duplicates now take the place of ") +
           conjunctionList(names) + ".";
}

} // namespace

DeletionModel::DeletionModel(DeletionHost& host, const SafeStore& safe, QObject* parent)
    : QObject(parent), host_(host), safe_(safe) {}

DeletionModel::~DeletionModel() = default;

void DeletionModel::setPendingDelete(std::optional<std::vector<SecretSummary>> value) {
    assign(pendingDelete_, std::move(value), &DeletionModel::pendingDeleteChanged);
}

void DeletionModel::setLastDeletion(std::optional<DeletionUndo> value) {
    assign(lastDeletion_, std::move(value), &DeletionModel::lastDeletionChanged);
}

void DeletionModel::setUndoBannerHiddenID(std::optional<QUuid> value) {
    assign(undoBannerHiddenID_, value, &DeletionModel::undoBannerHiddenIDChanged);
}

void DeletionModel::deleteSecret(const SecretSummary& summary) {
    if (host_.refuseWhilePaused())
        return;
    const auto selected = host_.selectedSummary();
    // The unsaved edits belong to the secret in the detail pane, so the alert names that one and
    // falls back to the secret being deleted only when nothing is selected.
    const std::string name = shownText(selected ? selected->name : summary.name);
    if (host_.detailHasUnsavedChanges()) {
        host_.showUnsavedChangesAlert("Save or revert your changes to " + name +
                                      " before deleting it.");
        return;
    }
    // `summary` may be one of the listed secrets, which the reload replaces.
    const std::string id = summary.id();
    bool deleted = false;
    host_.perform([&] {
        TrashEntry entry = safe_.deleteSecret(summary.project, summary.name);
        // Set as soon as the store call has returned, so secretsDeleted reports what really
        // happened to the secret and not how the rest of perform went.
        deleted = true;
        recordDeletion({summary}, {entry.id});
    });
    if (deleted)
        emit secretsDeleted({id});
}

void DeletionModel::deleteSecrets(const std::vector<SecretSummary>& summaries) {
    if (summaries.empty())
        return;
    // A single secret takes the other path, where the alert and the banner can call it by name.
    if (summaries.size() == 1) {
        deleteSecret(summaries.front());
        return;
    }
    if (host_.refuseWhilePaused())
        return;
    if (host_.detailHasUnsavedChanges()) {
        const auto selected = host_.selectedSummary();
        host_.showUnsavedChangesAlert(
            "Save or revert your changes to " +
            (selected ? shownText(selected->name) : "the secret you're editing") +
            " before deleting other secrets.");
        return;
    }
    std::vector<SecretSummary> deleted;
    host_.perform([&] {
        std::vector<std::string> entryIDs;
        for (std::size_t i = 0; i < summaries.size(); ++i) {
            try {
                // The id is added before the secret, and neither is added when the deletion
                // throws, so both lists hold the same deletions in the same order for
                // recordDeletion.
                entryIDs.push_back(safe_.deleteSecret(summaries[i].project, summaries[i].name).id);
                deleted.push_back(summaries[i]);
            } catch (...) {
                // What was deleted before the failure stays undoable.
                recordDeletion(deleted, entryIDs);
                // The loop stops at the first failure, so i is also the number already deleted:
                // failing on the third of five gives 2. recordDeletion may handle an exception of
                // its own, but once that handler ends, current_exception is again the one caught
                // here.
                auto text =
                    partialFailureText("Deleted", "couldn't be deleted", i, summaries, summaries[i],
                                       shownErrorMessage(std::current_exception()));
                throw Refusal(text.title, text.message);
            }
        }
        recordDeletion(deleted, entryIDs);
    });
    std::vector<std::string> ids;
    for (const auto& summary : deleted)
        ids.push_back(summary.id());
    if (!ids.empty())
        emit secretsDeleted(ids);
}

void DeletionModel::recordDeletion(const std::vector<SecretSummary>& deleted,
                                   const std::vector<std::string>& entryIDs) {
    // When the very first deletion fails there is nothing to undo, and the record of an earlier
    // deletion stays as it was.
    if (deleted.empty())
        return;
    std::vector<std::string> standing;
    try {
        standing = namesStillStanding(host_.store(), deleted);
    } catch (...) {
        // The deletion itself is done; the banner then only tells of that.
    }
    if (deleted.size() == 1) {
        setLastDeletion(newRecord(
            "Deleted " + shownText(deleted.front().name) + "." + standingText(standing, true),
            "Delete " + shownText(deleted.front().name), entryIDs, std::nullopt));
        return;
    }
    const std::string count = std::to_string(deleted.size());
    setLastDeletion(newRecord("Deleted " + count + " secrets." + standingText(standing, false),
                              "Delete " + count + " Secrets", entryIDs, std::nullopt));
}

void DeletionModel::deleteProject(const std::string& project) {
    if (host_.refuseWhilePaused())
        return;
    if (host_.detailHasUnsavedChanges()) {
        host_.showUnsavedChangesAlert("Save or revert your changes first.");
        return;
    }
    // What was in Recently Deleted before, to find this deletion's batch if it stops part-way.
    std::optional<std::set<std::string>> before;
    // If this listing fails, before stays empty and the deletion still goes ahead. The only loss
    // is that a deletion stopping part-way then gets no undo record, since its batch couldn't be
    // told from older ones.
    try {
        std::set<std::string> ids;
        for (const auto& entry : safe_.recentlyDeleted())
            ids.insert(entry.id);
        before = std::move(ids);
    } catch (...) {
    }

    host_.perform([&] {
        ProjectDeletion outcome;
        try {
            outcome = safe_.deleteProject(project);
        } catch (const TrashError& error) {
            // Some secrets may have moved before the failure. The project entry that wasn't listed
            // earlier belongs to this attempt, so its batch makes the moved part undoable. An
            // entry in before is skipped, because an older deletion of a project with the same
            // name would otherwise be undone instead.
            if (error.kind() == TrashError::Case::projectPartlyDeleted && error.moved() > 0 &&
                before) {
                try {
                    for (const auto& entry : safe_.recentlyDeleted()) {
                        if (entry.kind != TrashEntry::Kind::project || entry.project != project ||
                            before->count(entry.id))
                            continue;
                        if (entry.batch)
                            setLastDeletion(newRecord("Deleted " + secretCountText(error.moved()) +
                                                          " from project " + project + ".",
                                                      "Delete Project " + project, {},
                                                      entry.batch));
                        break;
                    }
                } catch (...) {
                }
            }
            // Rethrown whether or not an undo record was made, so that perform still shows the
            // failure; an error while looking for the batch is swallowed above and can't replace
            // it.
            throw;
        }

        const int archived = outcome.archived;
        std::optional<std::string> message;
        // A kept project with nothing archived leaves message unset, so no record is made and an
        // earlier deletion remains the one to undo. In the other cases the record carries the
        // batch and no entry ids.
        if (outcome.projectKept) {
            if (archived >= 1)
                message = "Deleted " + secretCountText(archived) + " from project " + project + ".";
        } else {
            message = "Deleted project " + project + " (" + secretCountText(archived) + ").";
        }
        if (message)
            setLastDeletion(newRecord(*message, "Delete Project " + project, {}, outcome.batch));

        std::vector<std::string> lines;
        auto keptLine = [&](const std::vector<std::string>& names, const char* phrase) {
            if (names.empty())
                return;
            lines.push_back(secretCountText(static_cast<long long>(names.size())) + " " + phrase +
                            " another computer while deleting and " +
                            (names.size() == 1 ? "was" : "were") + " kept.");
        };
        keptLine(outcome.keptArrived, "arrived from");
        keptLine(outcome.keptChanged, "changed on");
        if (!lines.empty()) {
            std::string text;
            for (const auto& line : lines)
                text += (text.empty() ? "" : "\n") + line;
            host_.setAlert(AppAlert::make("Some secrets were kept", text));
        }

        // The selection moves away only when the project is really gone; a kept project stays
        // selected. This happens inside the body, so the reload that follows already sees the new
        // selection.
        if (host_.selectedProject() == project && !outcome.projectKept)
            host_.setSelectedProject(std::string(Project::shared));
    });
}

void DeletionModel::registerDeletionUndo(UndoRegistrar& undo) {
    // Cleared before the checks, so an action registered earlier doesn't linger once the record is
    // gone or changes are paused.
    undo.removeAllActions();
    if (!lastDeletion_ || host_.changesArePaused())
        return;
    // The registered action can outlive the model, hence a guarded pointer instead of this. It is
    // tested again in the inner call, which may run later than the action when that starts on
    // another thread.
    QPointer<DeletionModel> model(this);
    undo.registerUndo(lastDeletion_->actionName, [model] {
        if (!model)
            return;
        // Direct when already on the main thread.
        QMetaObject::invokeMethod(model.data(), [model] {
            if (model)
                model->undoLastDeletion();
        });
    });
}

void DeletionModel::undoLastDeletion() {
    if (!lastDeletion_)
        return;
    if (host_.refuseWhilePaused())
        return;
    // Spent even when the restore fails.
    const DeletionUndo record = *lastDeletion_;
    setLastDeletion(std::nullopt);
    std::vector<std::string> restored;
    // restored is filled as the work proceeds, so if a later entry throws, deletionUndone still
    // names those that came back.
    host_.perform([&] { performDeletionUndo(record, restored); });
    if (!restored.empty())
        emit deletionUndone(restored);
}

void DeletionModel::performDeletionUndo(const DeletionUndo& record,
                                        std::vector<std::string>& restored) {
    const auto nothingToUndo = [] {
        return Refusal("Nothing to undo",
                       "It's no longer in Recently Deleted, so there was nothing to restore.");
    };
    const auto listed = safe_.recentlyDeleted();
    if (record.batch) {
        bool present = std::any_of(listed.begin(), listed.end(), [&](const TrashEntry& entry) {
            return entry.batch == record.batch;
        });
        if (!present)
            throw nothingToUndo();
        // Taken from the list read before the restore, as restoreBatch returns bare names and the
        // signal needs them as project/name. The check above guarantees that the search finds an
        // entry.
        const std::string project = std::find_if(listed.begin(), listed.end(), [&](const auto& e) {
                                        return e.batch == record.batch;
                                    })->project;
        auto outcome = safe_.restoreBatch(*record.batch);
        for (const auto& name : outcome.restored)
            restored.push_back(project + "/" + name);
        reportBatchRestore(outcome.taken, outcome.failed, *record.batch);
        return;
    }
    std::vector<TrashEntry> found;
    // Entries that have left Recently Deleted since are passed over: for ids a, b and c with b
    // gone, a and c are restored. Only when none is left does the undo fail.
    for (const auto& id : record.entryIDs) {
        auto entry = std::find_if(listed.begin(), listed.end(), [&](const TrashEntry& listedEntry) {
            return listedEntry.id == id;
        });
        if (entry != listed.end())
            found.push_back(*entry);
    }
    if (found.empty())
        throw nothingToUndo();
    for (const auto& entry : found)
        if (restoreEntry(entry))
            restored.push_back(entry.project + "/" + entry.name);
}

void DeletionModel::pruneLastDeletion(const std::vector<TrashEntry>& removed) {
    if (!lastDeletion_)
        return;
    std::set<std::string> removedIDs;
    for (const auto& entry : removed)
        removedIDs.insert(entry.id);
    const DeletionUndo& record = *lastDeletion_;

    if (record.batch) {
        // The host's list dates from the last load and can still hold the entries just removed, so
        // those are left out by id. A batch of three with one removed still counts as present and
        // keeps its record; once the last one goes, the record is cleared.
        const bool batchPresent = std::any_of(
            host_.trashEntries().begin(), host_.trashEntries().end(), [&](const TrashEntry& entry) {
                return entry.batch == record.batch && !removedIDs.count(entry.id);
            });
        bool clear = false;
        for (const auto& entry : removed) {
            if (std::find(record.entryIDs.begin(), record.entryIDs.end(), entry.id) !=
                record.entryIDs.end())
                clear = true;
            if (entry.batch == record.batch && !batchPresent)
                clear = true;
        }
        if (clear)
            setLastDeletion(std::nullopt);
        return;
    }

    std::vector<std::string> remaining;
    for (const auto& id : record.entryIDs)
        if (!removedIDs.count(id))
            remaining.push_back(id);
    // An equal size means none of the removed entries was in the record, so it is left untouched.
    // For ids a and b, removing b leaves a record for a, and removing both clears it.
    if (remaining.size() == record.entryIDs.size())
        return;
    if (remaining.empty()) {
        setLastDeletion(std::nullopt);
        return;
    }
    // Trimmed on a copy, since record refers to the member itself; the new value then goes through
    // the setter like any other change.
    DeletionUndo trimmed = record;
    trimmed.entryIDs = std::move(remaining);
    setLastDeletion(std::move(trimmed));
}

} // namespace orrindel
