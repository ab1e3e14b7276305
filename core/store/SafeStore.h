#pragma once

#include "core/platform/Uuid.h"
#include "core/store/BatchRestore.h"
#include "core/store/Date.h"
#include "core/store/ProjectDeletion.h"
#include "core/store/RawItem.h"
#include "core/store/Secret.h"
#include "core/store/SecretStore.h"
#include "core/store/TrashEntry.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orrindel {

// Deleting and overwriting through Recently Deleted: nothing is deleted or overwritten before a
// copy of it sits in the store's Recently Deleted service and has been read back equal, and the
// change is made only if the item is still exactly what was copied. Restores remove an entry
// only after what it held was written back and read back equal.
//
// Other processes (and, with keyring synchronisation, other computers) may change any item at
// any time, so every step re-reads what it relies on. No state of its own: copies of a
// SafeStore are interchangeable. Failures are StoreError, TrashError or the store's own errors.
struct SafeStore {
    using ProjectDeletion = orrindel::ProjectDeletion;
    using BatchRestore = orrindel::BatchRestore;
    // Gives the settings item to put back when a project must be re-created, or nothing for
    // fresh settings; called only when the project is missing.
    using KeptSettings = std::function<std::optional<RawItem>()>;

    std::shared_ptr<SecretStore> store;
    // Dates every copy.
    Clock now;
    // Names every copy and batch.
    UuidSource newUuid = randomUuid;

    // --- Recently Deleted -------------------------------------------------------------------

    // Every entry, newest first, ties by id; unreadable entries (also those whose record names
    // no place they could go back to) last.
    std::vector<TrashEntry> recentlyDeleted() const;
    // Where the entry goes back to, when its record names a valid place.
    std::optional<RawAttributes> restorableOriginal(const TrashEntry& entry) const;
    // The entry re-read: the item to put back, with the kept value. Fails with
    // unreadableMetadata("This item") when it can't be read or no longer matches the listing,
    // and with entryGone when its item is gone.
    RawItem currentEntry(const TrashEntry& entry) const;
    Bytes storedValue(const TrashEntry& entry) const;
    // Deleting for good; what is already gone counts as deleted.
    void removeEntryItem(const TrashEntry& entry) const;
    void deleteNow(const TrashEntry& entry) const { removeEntryItem(entry); }
    // Stops at the first failure: the entries before it are gone, it and the rest remain.
    void deleteAllNow(const std::vector<TrashEntry>& entries) const;
    // name_RESTORED, else name_RESTORED_2, _3, ...: the first not in taken.
    static std::string suggestedRestoreName(const std::string& name,
                                            const std::set<std::string>& taken);

    // --- Deleting and saving ----------------------------------------------------------------

    // The entry of the copy that was kept.
    TrashEntry deleteSecret(const std::string& project, const std::string& name) const;
    // The entry of the replaced value's copy; nothing when no value was replaced (a new secret,
    // or the same bytes and kind with other details).
    std::optional<TrashEntry> saveSecret(const Secret& secret) const;
    // Absent details read as the empty metadata; nothing when present but undecodable.
    static std::optional<SecretMetadata> decodeMetadata(const std::optional<Bytes>& generic);
    // Writes a copy of item into Recently Deleted and reads it back; a copy that doesn't read
    // back equal is removed again and reported as notVerified(name).
    TrashEntry keepVerifiedCopy(const RawItem& item, const std::string& project,
                                const std::string& name, TrashEntry::Kind kind,
                                TrashEntry::Reason reason,
                                const std::optional<std::string>& batch) const;
    // Runs change only if the item is still exactly as copied (else changedMeanwhile, keeping
    // the copy). When change fails and left the item as copied, the copy is removed again.
    void applyIfUnchanged(const RawItem& item, const TrashEntry& entry,
                          const std::function<void()>& change) const;

    // Moves an item that no listing shows to Recently Deleted: a verified copy first, then
    // exactly that item goes if it is still as copied. The copy of a duplicate can be restored
    // under a new name; others list as unreadable entries. An item whose attributes can't be
    // read can't be copied: notVerified("This item"), and it stays.
    TrashEntry removeUnreadable(const UnreadableItem& item) const;

    // --- Project deletion -------------------------------------------------------------------

    // Copies every secret and the settings as one batch (all or nothing), then deletes each
    // secret that is still as copied.
    ProjectDeletion deleteProject(const std::string& project) const;

    // --- Restoring --------------------------------------------------------------------------

    // True when the entry's secret still sits at its place with exactly the kept value and
    // details: a deletion or replacement that stopped after the copy was kept. Restoring such an
    // entry only removes it. False for anything else, a failed read included.
    bool isInPlace(const TrashEntry& entry) const;
    void restore(const TrashEntry& entry) const;
    void restoreAs(const TrashEntry& entry, const std::string& newName) const;
    // Puts the kept item back over the current one, which is kept as a `replaced` entry.
    void restoreReplacing(const TrashEntry& entry) const;
    // Puts back a deleted project: the project first, then its secrets, then settles its
    // settings entry. Reports per entry and carries on.
    BatchRestore restoreBatch(const std::string& batch) const;
    // Replaces current by replacement (same place) after keeping a verified copy of current.
    TrashEntry addToRecentlyDeleted(const RawItem& current, const RawItem& replacement) const;
    // The item reads back with the same value and generic attribute, else restoreNotVerified.
    void verifyRestored(const RawItem& item, const std::string& project) const;
    // Kept settings without a generic attribute match any current settings.
    static bool sameItem(const RawItem& item, const std::optional<RawItem>& current);
    // True when the project was missing and the kept settings item was put back.
    bool ensureProject(const std::string& project, const KeptSettings& keptSettings) const;
    // The kept settings of the project a secret entry was deleted with.
    std::optional<RawItem> keptProjectItem(const TrashEntry& entry) const;
    // Once the last secret of a deleted project is back, removes its settings entry if the
    // project still has those settings. Never fails.
    void settleBatch(const TrashEntry& entry) const;

  private:
    // Removes a Recently Deleted item, ignoring every failure: used while undoing.
    void discardEntryItem(const std::string& id) const;
    // What is at the item's place now; a read that fails counts as nothing found.
    std::optional<RawItem> readPlace(const RawItem& item) const;
    // The place holds exactly the item's value and details.
    bool holds(const RawItem& item) const;
    // Adds a kept secret back at its place and reads it back. A place that already holds exactly
    // that value and details counts as put back; any other item there is secretExists.
    void putItemBack(const RawItem& item, const std::string& project) const;
    // Removes the entry of what was just put back; a failure becomes
    // restoredButEntryKept(name, the entry's project).
    void removeRestoredEntry(const TrashEntry& entry, const std::string& name) const;
};

} // namespace orrindel
