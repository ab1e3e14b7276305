/*
 * Puts kept items back: a single entry at its old place, under a new name or over the current
 * item, or a whole batch at once. The paths that write an item first re-read its entry through
 * currentEntry, then write, read the place back and only then remove the entry, so a failure on
 * the way leaves the kept copy in Recently Deleted. Restoring a single secret ends in settleBatch,
 * which clears the project's settings entry once no secret of its batch remains. restoreBatch does
 * that settling itself at the end and collects failures per secret instead of stopping.
 */
#include "core/store/SafeStore.h"

#include "core/store/NameRule.h"
#include "core/store/Project.h"
#include "core/store/StoreError.h"
#include "core/store/TrashError.h"

#include <algorithm>

namespace orrindel {
namespace {

bool isStoreError(const StoreError& e, StoreError::Case c) {
    return e.kind() == c;
}

// A settings item put back reads back with its value and details. Kept settings without
// details (a project that had none) match whatever details the store fills in for them.
bool settingsPutBack(const RawItem& item, const std::optional<RawItem>& current) {
    return current && current->value == item.value &&
           (!item.generic || current->generic == item.generic);
}

} // namespace

// Kept details that are absent match even an empty current, so restore, restoreReplacing and
// settleBatch first check that an item is there at all.
bool SafeStore::sameItem(const RawItem& item, const std::optional<RawItem>& current) {
    if (!item.generic)
        return true;
    return current && current->value == item.value && current->generic == item.generic;
}

// For holds and verifyRestored a failed read thus means no match, so a place that can't be read
// doesn't count as restored.
std::optional<RawItem> SafeStore::readPlace(const RawItem& item) const {
    try {
        return store->rawItem(item.service, item.account);
    } catch (...) {
        return std::nullopt;
    }
}

bool SafeStore::holds(const RawItem& item) const {
    const auto current = readPlace(item);
    return current && current->value == item.value && current->generic == item.generic;
}

// Repeating a restore works: if an earlier run wrote the secret but could not remove its entry,
// the add reports secretExists, holds finds the same value and details, and the call carries on to
// verification.
void SafeStore::putItemBack(const RawItem& item, const std::string& project) const {
    try {
        store->addRawItem(item);
    } catch (const StoreError& e) {
        if (!isStoreError(e, StoreError::Case::secretExists) || !holds(item))
            throw;
    }
    verifyRestored(item, project);
}

bool SafeStore::isInPlace(const TrashEntry& entry) const {
    if (entry.kind != TrashEntry::Kind::secret)
        return false;
    // currentEntry throws when the entry is gone, changed or unreadable; each of these answers no.
    try {
        return holds(currentEntry(entry));
    } catch (...) {
        return false;
    }
}

void SafeStore::removeRestoredEntry(const TrashEntry& entry, const std::string& name) const {
    try {
        removeEntryItem(entry);
    } catch (...) {
        // Takes the place of the original error because the item is already back: the caller has
        // to learn that only the entry is left over.
        throw TrashError::restoredButEntryKept(name, entry.project);
    }
}

void SafeStore::verifyRestored(const RawItem& item, const std::string& project) const {
    const auto current = readPlace(item);
    if (!current || current->value != item.value || current->generic != item.generic)
        throw TrashError::restoreNotVerified(item.account, project);
}

bool SafeStore::ensureProject(const std::string& project, const KeptSettings& keptSettings) const {
    const auto projects = store->listProjects();
    if (std::find(projects.begin(), projects.end(), project) != projects.end())
        return false;
    try {
        // Adding the kept settings item is what re-creates the project here, so createProject must
        // not run as well.
        if (auto item = keptSettings()) {
            store->addRawItem(*item);
            return true;
        }
        store->createProject(project);
        // Fresh settings also answer false: true is reserved for the kept item having been
        // written, which restoreBatch relies on when it checks the settings.
        return false;
    } catch (const StoreError& e) {
        // The project appeared meanwhile.
        if (isStoreError(e, StoreError::Case::projectExists) ||
            isStoreError(e, StoreError::Case::secretExists))
            return false;
        throw;
    }
}

std::optional<RawItem> SafeStore::keptProjectItem(const TrashEntry& entry) const {
    // A copy without a batch was kept on its own, with no settings beside it, so a missing project
    // gets fresh ones.
    if (!entry.batch)
        return std::nullopt;
    for (const auto& listed : recentlyDeleted())
        if (listed.kind == TrashEntry::Kind::project && listed.batch == entry.batch &&
            listed.project == entry.project)
            return currentEntry(listed);
    return std::nullopt;
}

// Must run after the secret's own entry is removed; otherwise that entry would still count as a
// secret of the batch and the settings entry would stay.
void SafeStore::settleBatch(const TrashEntry& entry) const {
    if (entry.kind == TrashEntry::Kind::project || !entry.batch)
        return;
    try {
        std::vector<TrashEntry> batch;
        for (auto& listed : recentlyDeleted())
            if (listed.batch == entry.batch)
                batch.push_back(std::move(listed));
        if (batch.empty() || std::any_of(batch.begin(), batch.end(), [](const TrashEntry& e) {
                return e.kind == TrashEntry::Kind::secret;
            }))
            return;
        // With no secret left in the batch, the front entry is a settings entry.
        const RawItem kept = currentEntry(batch.front());
        auto current = store->rawItem(kept.service, kept.account);
        if (current && sameItem(kept, current))
            removeEntryItem(batch.front());
    } catch (...) {
        // Settling is tidying up: the secret is back either way, and the entry stays for the user.
    }
}

void SafeStore::restore(const TrashEntry& entry) const {
    const RawItem item = currentEntry(entry);
    if (entry.kind == TrashEntry::Kind::project) {
        // Reads the store directly rather than through readPlace, so a failed read stops the
        // restore instead of passing for a missing project.
        auto current = store->rawItem(item.service, item.account);
        if (current) {
            if (!sameItem(item, current))
                throw TrashError::projectSettingsDiffer(entry.project);
        } else {
            try {
                store->addRawItem(item);
            } catch (const StoreError& e) {
                // Settings appeared between the read above and this add. They were not compared,
                // so they are reported as different and the entry stays.
                if (isStoreError(e, StoreError::Case::secretExists))
                    throw TrashError::projectSettingsDiffer(entry.project);
                throw;
            }
            if (!settingsPutBack(item, readPlace(item)))
                throw TrashError::projectRecordNotVerified(entry.project);
        }
        removeRestoredEntry(entry, entry.project);
        return;
    }

    // The project has to come before the secret. The lambda puts off searching Recently Deleted
    // until ensureProject finds the project missing.
    ensureProject(entry.project, [&] { return keptProjectItem(entry); });
    putItemBack(item, entry.project);
    removeRestoredEntry(entry, item.account);
    settleBatch(entry);
}

void SafeStore::restoreAs(const TrashEntry& entry, const std::string& newName) const {
    const RawItem item = currentEntry(entry);
    if (entry.kind == TrashEntry::Kind::project || !NameRule::isValidVariableName(newName))
        throw StoreError::invalidName(newName);
    // Only the account and label change; service, value and details stay as kept. For project demo
    // and new name API_KEY the label becomes "Orrindel demo API_KEY".
    const RawItem renamed{item.service, newName, "Orrindel " + entry.project + " " + newName,
                          item.value, item.generic};
    ensureProject(entry.project, [&] { return keptProjectItem(entry); });
    // Unlike putItemBack, this accepts no existing item under the new name, not even an equal one:
    // the error goes to the caller and the entry stays.
    store->addRawItem(renamed);
    verifyRestored(renamed, entry.project);
    removeRestoredEntry(entry, newName);
    settleBatch(entry);
}

void SafeStore::restoreReplacing(const TrashEntry& entry) const {
    const RawItem item = currentEntry(entry);
    auto current = store->rawItem(item.service, item.account);
    // Over exactly the kept value and details there is nothing to keep: a plain restore.
    const bool project = entry.kind == TrashEntry::Kind::project;
    // For a secret the details must match exactly, absent ones included, while a project goes
    // through the looser sameItem. A missing current item also ends here, since there is nothing
    // to replace.
    if (!current || (project && sameItem(item, current)) ||
        (!project && current->value == item.value && current->generic == item.generic)) {
        restore(entry);
        return;
    }
    // The current item gets its own entry before it is overwritten, so after this call both
    // versions exist until the restored entry is removed below.
    addToRecentlyDeleted(*current, item);
    removeRestoredEntry(entry, entry.name);
    settleBatch(entry);
}

TrashEntry SafeStore::addToRecentlyDeleted(const RawItem& current,
                                           const RawItem& replacement) const {
    // The copy protects the item at current's place, so a replacement aimed elsewhere would
    // overwrite something that was not copied.
    if (replacement.service != current.service || replacement.account != current.account)
        throw StoreError::invalidName(replacement.account);
    const auto project = projectForService(current.service, *store);
    if (!project)
        throw StoreError::invalidName(replacement.account);

    TrashEntry::Kind kind = TrashEntry::Kind::project;
    std::string name = *project;
    // The marker account holds the project's settings, which are named after the project; any
    // other account is a secret, whose details must decode before it is copied.
    if (current.account != Project::markerAccount) {
        if (!decodeMetadata(current.generic))
            throw StoreError::unreadableMetadata(current.account);
        kind = TrashEntry::Kind::secret;
        name = current.account;
    }
    // A replacement without details comes from an older version and would lose the current ones.
    if (current.generic && !replacement.generic)
        throw TrashError::olderCantReplace(name);

    TrashEntry entry =
        keepVerifiedCopy(current, *project, name, kind, TrashEntry::Reason::replaced, std::nullopt);
    // Re-reads current before updating. If another process changed it since the copy,
    // changedMeanwhile is thrown, nothing is overwritten and the copy stays.
    applyIfUnchanged(current, entry, [&] { store->updateRawItem(replacement); });
    verifyRestored(replacement, *project);
    return entry;
}

BatchRestore SafeStore::restoreBatch(const std::string& batch) const {
    std::vector<TrashEntry> entries;
    for (auto& listed : recentlyDeleted())
        if (listed.isReadable && listed.batch == batch)
            entries.push_back(std::move(listed));
    BatchRestore result;
    if (entries.empty())
        return result;
    const auto projectEntry = std::find_if(entries.begin(), entries.end(), [](const TrashEntry& e) {
        return e.kind == TrashEntry::Kind::project;
    });
    const bool hasProjectEntry = projectEntry != entries.end();
    const std::string project = hasProjectEntry ? projectEntry->project : entries.front().project;

    // Runs outside the per-secret handling: if the project can't be made, the error leaves
    // restoreBatch before any secret is written.
    const bool putBack = ensureProject(project, [&]() -> std::optional<RawItem> {
        if (!hasProjectEntry)
            return std::nullopt;
        return currentEntry(*projectEntry);
    });

    for (const auto& entry : entries) {
        if (entry.kind != TrashEntry::Kind::secret)
            continue;
        try {
            const RawItem item = currentEntry(entry);
            // Checked again for each secret because the project may have been deleted since the
            // previous one; while it exists this only costs a listing.
            ensureProject(entry.project, [&] { return keptProjectItem(entry); });
            putItemBack(item, entry.project);
            removeRestoredEntry(entry, item.account);
            result.restored.push_back(entry.name);
        } catch (const StoreError& e) {
            // A different item holds the name. The whole entry is returned so that the caller can
            // go on with restoreAs or restoreReplacing.
            if (isStoreError(e, StoreError::Case::secretExists))
                result.taken.push_back(entry);
            else
                result.failed.push_back({entry.name, e.message(), std::nullopt});
        } catch (const std::exception& e) {
            result.failed.push_back({entry.name, e.what(), std::nullopt});
        }
    }
    if (!hasProjectEntry)
        return result;

    // The settings entry goes only once no secret of the batch is left in Recently Deleted.
    for (const auto& listed : recentlyDeleted())
        if (listed.batch == batch && listed.kind == TrashEntry::Kind::secret)
            return result;
    try {
        const RawItem item = currentEntry(*projectEntry);
        const auto current = readPlace(item);
        // Settings written by this call must read back with the kept value. Settings that were
        // there before are only compared, and a difference keeps the entry.
        if (putBack && !settingsPutBack(item, current))
            throw TrashError::projectRecordNotVerified(project);
        if (!putBack && !sameItem(item, current))
            throw TrashError::projectSettingsDiffer(project);
        removeRestoredEntry(*projectEntry, project);
    } catch (const TrashError& e) {
        result.failed.push_back({project, e.message(), e});
    } catch (const std::exception& e) {
        result.failed.push_back({project, e.what(), std::nullopt});
    }
    return result;
}

} // namespace orrindel
