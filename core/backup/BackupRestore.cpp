/*
 * Checks a backup snapshot, compares its records with the store and puts the selected ones back.
 * compare validates and gives each restorable record a status; restore takes that comparison,
 * validates again and works in passes: records without a status fail, missing projects are made,
 * then the remaining records are added or replaced. A shared set of handled ids keeps a record
 * from being decided twice. Ids are normalised with nfc before they are used as keys.
 */
#include "core/backup/BackupRestore.h"

#include "core/backup/BackupError.h"
#include "core/store/NameRule.h"
#include "core/store/Project.h"
#include "core/store/StoreError.h"
#include "core/store/StringOrder.h"
#include "core/store/TrashEntry.h"

#include <map>

namespace orrindel::BackupRestore {
namespace {

using Status = BackupComparison::Status;

// One error serves every contradiction; [[noreturn]] tells the compiler that the code after a
// failed check is not reached.
[[noreturn]] void notRestorable() {
    throw BackupError(BackupError::Case::notRestorable);
}

bool isMarkerAccount(const std::string& account) {
    return account == Project::markerAccount;
}

// A Recently Deleted record that contradicts itself can't go back anywhere.
void validateTrashRecord(const BackupRecord& record, const SecretStore& store,
                         std::map<std::string, std::string, NameLess>& batches) {
    const TrashEntry entry = TrashEntry::fromAttributes(record.attributes());
    // An unreadable entry does not spoil the whole backup: compare lists it as unrestorable and
    // restore fails it alone.
    if (!entry.isReadable)
        return;
    if (!entry.original)
        notRestorable();
    // The service the entry came from must belong to the very project the entry names.
    const auto project = orrindel::projectForService(entry.original->service, store);
    if (!project || !namesEqual(*project, entry.project))
        notRestorable();
    // A deleted project is represented by its marker: marker account, the project's own name and
    // an empty value. Any other entry must carry a valid variable name equal to its original
    // account.
    if (entry.kind == TrashEntry::Kind::project) {
        if (!isMarkerAccount(entry.original->account) || !namesEqual(entry.name, entry.project) ||
            !record.value.empty())
            notRestorable();
    } else if (!namesEqual(entry.name, entry.original->account) ||
               !NameRule::isValidVariableName(entry.name)) {
        notRestorable();
    }
    if (entry.batch) {
        // The first entry of a batch fixes its project; a later entry of the same batch under
        // another project is refused.
        auto [it, inserted] = batches.try_emplace(*entry.batch, entry.project);
        if (!inserted && !namesEqual(it->second, entry.project))
            notRestorable();
    }
}

Status statusOf(const BackupRecord& record, SecretStore& store) {
    const auto current = store.rawItem(record.service, record.account);
    if (!current)
        return Status::missingHere;
    return sameContent(*current, record) ? Status::sameAsNow : Status::differentFromNow;
}

} // namespace

std::optional<std::string> projectForService(const std::string& service, const SecretStore& store) {
    return orrindel::projectForService(service, store);
}

// The label is left out, so items that differ only in label count as the same.
bool sameContent(const RawItem& stored, const BackupRecord& record) {
    return stored.value == record.value && stored.generic == record.generic;
}

void validate(const BackupSnapshot& snapshot, SecretStore& store) {
    if (snapshot.records.size() > maxItems)
        throw BackupError(BackupError::Case::tooManyItems);
    std::set<std::string> seen;
    std::map<std::string, std::string, NameLess> batches;
    for (const BackupRecord& record : snapshot.records) {
        // The backup key's own item may not come from a backup, so a restore cannot change the
        // key.
        if (namesEqual(record.service, store.backupKeyService()))
            notRestorable();
        // Normalised, so an "é" stored as one code point and one stored as "e" plus accent count
        // as the same id, and the duplicate is refused.
        if (!seen.insert(nfc(record.id())).second)
            notRestorable();
        if (!namesEqual(record.service, store.trashService())) {
            if (!orrindel::projectForService(record.service, store))
                notRestorable();
            if (isMarkerAccount(record.account)) {
                // A project marker carries no value; anything else in a project service needs a
                // valid variable name.
                if (!record.value.empty())
                    notRestorable();
            } else if (!NameRule::isValidVariableName(record.account)) {
                notRestorable();
            }
        } else {
            validateTrashRecord(record, store, batches);
        }
    }
    // The store's own deleted entries matter only for batch ids, so without any they are not read.
    if (batches.empty())
        return;
    // A batch id used both in the backup and in the store must mean the same project, or entries
    // of two projects would end up in one batch.
    for (const auto& attributes : store.rawAttributes(store.trashService())) {
        const TrashEntry here = TrashEntry::fromAttributes(attributes);
        if (!here.isReadable || !here.batch)
            continue;
        auto it = batches.find(*here.batch);
        if (it != batches.end() && !namesEqual(it->second, here.project))
            notRestorable();
    }
}

BackupComparison compare(const BackupSnapshot& snapshot, SecretStore& store) {
    validate(snapshot, store);
    BackupComparison comparison;
    for (const BackupRecord& record : snapshot.records) {
        if (!namesEqual(record.service, store.trashService())) {
            // validate has already refused records without a project, so the empty fallback is not
            // expected.
            const std::string project =
                orrindel::projectForService(record.service, store).value_or("");
            const bool marker = isMarkerAccount(record.account);
            // A marker is shown under its project's name, because its account is the same fixed
            // word in every project.
            comparison.secrets.push_back({.id = record.id(),
                                          .project = project,
                                          .name = marker ? project : record.account,
                                          .status = statusOf(record, store),
                                          .isMarker = marker});
            continue;
        }
        const TrashEntry entry = TrashEntry::fromAttributes(record.attributes());
        if (!entry.isReadable) {
            comparison.unrestorable.push_back(record.id());
            continue;
        }
        comparison.trashEntries.push_back({.id = record.id(),
                                           .project = entry.project,
                                           .name = entry.name,
                                           .status = statusOf(record, store),
                                           .isMarker = entry.kind == TrashEntry::Kind::project});
    }
    return comparison;
}

// An add that reports success still has to read back with the same content. `failed` therefore
// does not prove that the store is unchanged.
AddResult addVerified(const BackupRecord& record, SecretStore& store) {
    try {
        store.addRawItem(record.item());
    } catch (const StoreError& e) {
        return e.kind() == StoreError::Case::secretExists ? AddResult::exists : AddResult::failed;
    } catch (...) {
        return AddResult::failed;
    }
    try {
        const auto back = store.rawItem(record.service, record.account);
        return back && sameContent(*back, record) ? AddResult::added : AddResult::failed;
    } catch (...) {
        return AddResult::failed;
    }
}

Outcome restore(const std::set<std::string>& selected, const BackupSnapshot& snapshot,
                const SafeStore& safe, const BackupComparison& comparison) {
    SecretStore& store = *safe.store;
    // Runs before the first change, so a refused snapshot leaves the store as it was.
    validate(snapshot, store);

    std::map<std::string, Status> statuses;
    // Unrestorable ids are not entered, so their records fail in the first pass below.
    for (const auto* list : {&comparison.secrets, &comparison.trashEntries})
        for (const auto& item : *list)
            statuses.insert_or_assign(nfc(item.id), item.status);

    const auto projects = store.listProjects();
    // Taken once, before anything is restored; `seenServices` keeps a project made below from
    // being tried again.
    std::set<std::string, NameLess> existing(projects.begin(), projects.end());

    const std::string trash = store.trashService();
    auto isTrash = [&](const BackupRecord& r) { return namesEqual(r.service, trash); };

    // The pointers lead into `snapshot.records`, which must stay unchanged while they are used.
    std::map<std::string, const BackupRecord*, NameLess> markers;
    for (const auto& record : snapshot.records)
        if (!isTrash(record) && isMarkerAccount(record.account))
            markers.emplace(record.service, &record);

    std::set<std::string> selectedIds;
    for (const auto& id : selected)
        selectedIds.insert(nfc(id));
    // Keeps the snapshot's order. A selected id that matches no record appears in no result list.
    std::vector<const BackupRecord*> chosen;
    for (const auto& record : snapshot.records)
        if (selectedIds.contains(nfc(record.id())))
            chosen.push_back(&record);

    Outcome outcome;
    std::set<std::string> handled;
    // The result list and `handled` change together; adding to a list directly would let a later
    // pass decide the record again.
    auto decide = [&](const BackupRecord& record, std::vector<std::string>& list) {
        list.push_back(record.id());
        handled.insert(nfc(record.id()));
    };
    auto isHandled = [&](const BackupRecord& record) { return handled.contains(nfc(record.id())); };
    // Adds the record, read back; true when it failed.
    auto addAndDecide = [&](const BackupRecord& record) {
        switch (addVerified(record, store)) {
        case AddResult::added:
            decide(record, outcome.restored);
            return false;
        // Something else took the place since the store was last read; it is kept, and the record
        // is skipped.
        case AddResult::exists:
            decide(record, outcome.skipped);
            return false;
        case AddResult::failed:
            break;
        }
        decide(record, outcome.failed);
        return true;
    };

    for (const BackupRecord* record : chosen)
        if (!statuses.contains(nfc(record->id())))
            decide(*record, outcome.failed);

    // Projects first: a missing project comes back with its backed-up settings when its marker
    // is selected, else it is created empty.
    std::set<std::string, NameLess> seenServices;
    std::set<std::string, NameLess> failedServices;
    for (const BackupRecord* record : chosen) {
        // The insert comes last, so a handled or deleted record does not use up its service's
        // single turn.
        if (isHandled(*record) || isTrash(*record) || !seenServices.insert(record->service).second)
            continue;
        const auto project = orrindel::projectForService(record->service, store);
        if (!project || existing.contains(*project))
            continue;
        auto marker = markers.find(record->service);
        // The marker may be selected but stand later in the list; it is restored now, ahead of the
        // project's variables.
        if (marker != markers.end() && selectedIds.contains(nfc(marker->second->id())) &&
            !isHandled(*marker->second)) {
            if (addAndDecide(*marker->second))
                failedServices.insert(record->service);
            continue;
        }
        try {
            store.createProject(*project);
            outcome.createdProjects.push_back(*project);
        } catch (const StoreError& e) {
            // A project that appeared meanwhile serves just as well. Other errors block the
            // service, and its remaining records fail in the next pass.
            if (e.kind() != StoreError::Case::projectExists)
                failedServices.insert(record->service);
        } catch (...) {
            failedServices.insert(record->service);
        }
    }

    for (const BackupRecord* record : chosen) {
        if (isHandled(*record))
            continue;
        if (failedServices.contains(record->service)) {
            decide(*record, outcome.failed);
            continue;
        }
        if (isTrash(*record) && !TrashEntry::fromAttributes(record->attributes()).isReadable) {
            decide(*record, outcome.failed);
            continue;
        }
        // Read again, because the store may have changed since the comparison was made.
        std::optional<RawItem> current;
        try {
            current = store.rawItem(record->service, record->account);
        } catch (...) {
            decide(*record, outcome.failed);
            continue;
        }
        // An item missing now is added, even if the comparison had found one: nothing can be
        // overwritten.
        if (!current) {
            addAndDecide(*record);
            continue;
        }
        // A Recently Deleted entry already in the store is not replaced, even when its content
        // differs.
        if (sameContent(*current, *record) || isTrash(*record)) {
            decide(*record, outcome.skipped);
            continue;
        }
        // Replacing needs a difference the comparison already showed. If it said missing or same
        // and the store now holds something else, that newer value stays. `at` finds its key,
        // since records without a status were handled in the first pass.
        if (statuses.at(nfc(record->id())) != Status::differentFromNow) {
            decide(*record, outcome.skipped);
            continue;
        }
        try {
            // The current item and its replacement go in one call; the record counts as restored
            // only if that call does not throw.
            safe.addToRecentlyDeleted(*current, record->item());
            decide(*record, outcome.restored);
        } catch (...) {
            decide(*record, outcome.failed);
        }
    }
    return outcome;
}

} // namespace orrindel::BackupRestore
