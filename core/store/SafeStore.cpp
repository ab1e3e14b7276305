/*
 * Lists, validates, re-reads and removes the entries of Recently Deleted. restorableOriginal is
 * the gate: recentlyDeleted uses it to mark entries without a valid place as unreadable, and
 * currentEntry uses it again before handing out an item to put back. Callers pass entries from a
 * listing, and currentEntry checks them against the store at the moment of use.
 */
#include "core/store/SafeStore.h"

#include "core/store/NameRule.h"
#include "core/store/Project.h"
#include "core/store/StoreError.h"
#include "core/store/TrashError.h"

#include <algorithm>

namespace orrindel {

std::optional<RawAttributes> SafeStore::restorableOriginal(const TrashEntry& entry) const {
    if (!entry.isReadable || !entry.original)
        return std::nullopt;
    const RawAttributes& original = *entry.original;
    // The place in the record must be the one this store derives from the project name, so a
    // record can't direct a restore to another service.
    if (!NameRule::isValidProjectName(entry.project) ||
        original.service != store->service(entry.project))
        return std::nullopt;
    switch (entry.kind) {
    case TrashEntry::Kind::project:
        // A settings entry is named after its project, and its original must sit at the marker
        // account.
        if (original.account != Project::markerAccount || entry.name != entry.project)
            return std::nullopt;
        break;
    case TrashEntry::Kind::secret:
        // Any name a secret can be listed and deleted under goes back, also one that another
        // program stored without the variable rule.
        if (original.account != entry.name || entry.name.empty() ||
            entry.name == Project::markerAccount)
            return std::nullopt;
        break;
    }
    return original;
}

std::vector<TrashEntry> SafeStore::recentlyDeleted() const {
    std::vector<TrashEntry> entries;
    for (const auto& attributes : store->rawAttributes(store->trashService())) {
        TrashEntry entry = TrashEntry::fromAttributes(attributes);
        // Only the id is carried over, which is enough for removeEntryItem to delete the entry.
        if (entry.isReadable && !restorableOriginal(entry))
            entry = TrashEntry::unreadable(entry.id);
        entries.push_back(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const TrashEntry& a, const TrashEntry& b) {
        // Newest first; of two entries with the same date, id "a" comes before id "b".
        if (a.deletedAt != b.deletedAt)
            return a.deletedAt > b.deletedAt;
        return a.id < b.id;
    });
    return entries;
}

RawItem SafeStore::currentEntry(const TrashEntry& entry) const {
    auto original = restorableOriginal(entry);
    if (!original)
        throw StoreError::unreadableMetadata("This item");
    auto kept = store->rawItem(store->trashService(), entry.id);
    if (!kept)
        throw TrashError::entryGone(entry.name);
    // Another computer may have rewritten the item since it was listed.
    if (TrashEntry::fromAttributes(RawAttributes::of(*kept)) != entry)
        throw StoreError::unreadableMetadata("This item");
    // The details come from the record, because the kept item's own generic attribute holds the
    // encoded record.
    return RawItem{original->service, original->account, original->label, kept->value,
                   original->generic};
}

Bytes SafeStore::storedValue(const TrashEntry& entry) const {
    return currentEntry(entry).value;
}

void SafeStore::removeEntryItem(const TrashEntry& entry) const {
    try {
        store->deleteRawItem(store->trashService(), entry.id);
    } catch (const StoreError& e) {
        // Someone else may have removed the entry already, and then the goal is reached; other
        // store errors still go to the caller.
        if (e.kind() != StoreError::Case::secretNotFound)
            throw;
    }
}

void SafeStore::deleteAllNow(const std::vector<TrashEntry>& entries) const {
    for (const auto& entry : entries)
        removeEntryItem(entry);
}

void SafeStore::discardEntryItem(const std::string& id) const {
    try {
        store->deleteRawItem(store->trashService(), id);
    } catch (...) {
        // Best effort while undoing: the first failure is the one reported.
    }
}

std::string SafeStore::suggestedRestoreName(const std::string& name,
                                            const std::set<std::string>& taken) {
    // With API_KEY_RESTORED and API_KEY_RESTORED_2 taken, API_KEY gives API_KEY_RESTORED_3. The
    // numbering starts at 2 because the name without a number counts as the first.
    const std::string candidate = name + "_RESTORED";
    if (!taken.contains(candidate))
        return candidate;
    for (unsigned long long n = 2;; ++n) {
        std::string numbered = candidate + "_" + std::to_string(n);
        if (!taken.contains(numbered))
            return numbered;
    }
}

} // namespace orrindel
