/*
 * Deletes and overwrites secrets only after keeping a copy. deleteSecret and saveSecret read the
 * item, refuse details they can't decode, store a copy through keepVerifiedCopy and pass the
 * actual change to applyIfUnchanged. That call compares the item with the copied state once more
 * just before changing it, so the same RawItem has to be handed to both steps.
 */
#include "core/store/SafeStore.h"

#include "core/store/Project.h"
#include "core/store/StoreError.h"
#include "core/store/TrashError.h"
#include "core/store/TrashRecord.h"

namespace orrindel {

std::optional<SecretMetadata> SafeStore::decodeMetadata(const std::optional<Bytes>& generic) {
    if (!generic)
        return SecretMetadata{};
    return decodeSecretMetadata(*generic);
}

TrashEntry SafeStore::keepVerifiedCopy(const RawItem& item, const std::string& project,
                                       const std::string& name, TrashEntry::Kind kind,
                                       TrashEntry::Reason reason,
                                       const std::optional<std::string>& batch) const {
    // The record carries the original place, label and details, while the value travels as the
    // copy's own value; currentEntry joins the two again.
    const TrashRecord record{
        kind, {item.service, item.account, item.label, item.generic}, project, name, reason, batch,
        now()};
    // A new UUID as the account keeps copies of the same secret apart and serves as the entry's id
    // when it is read or removed later.
    const RawItem copy{store->trashService(), newUuid(),
                       "Orrindel Recently Deleted " + project + " " + name, item.value,
                       toBytes(record.encode())};
    store->addRawItem(copy);

    std::optional<RawItem> readBack;
    try {
        // An unverified copy must not stay behind, so a failed read removes it before the error
        // goes on; the item itself is still untouched.
        readBack = store->rawItem(copy.service, copy.account);
    } catch (...) {
        discardEntryItem(copy.account);
        throw;
    }
    if (!readBack || readBack->value != copy.value || readBack->generic != copy.generic) {
        discardEntryItem(copy.account);
        throw TrashError::notVerified(name);
    }
    // Built from what was read back, the same way recentlyDeleted builds its entries, so
    // currentEntry can later compare the two.
    return TrashEntry::fromAttributes(RawAttributes::of(*readBack));
}

void SafeStore::applyIfUnchanged(const RawItem& item, const TrashEntry& entry,
                                 const std::function<void()>& change) const {
    auto current = store->rawItem(item.service, item.account);
    // Compares the whole item, not just value and details as the restore checks do.
    if (!current || *current != item)
        throw TrashError::changedMeanwhile(item.account);
    try {
        change();
    } catch (...) {
        // Unreadable counts as changed: the copy stays.
        const auto after = readPlace(item);
        // The copy is dropped only when the item provably survived unchanged. If the change took
        // effect and then reported an error, the copy may be the last one left.
        if (after && *after == item)
            discardEntryItem(entry.id);
        throw;
    }
}

TrashEntry SafeStore::deleteSecret(const std::string& project, const std::string& name) const {
    // The marker account is the project's settings item, not a secret, so it can't be deleted
    // under this name.
    if (name == Project::markerAccount)
        throw StoreError::invalidName(name);
    auto item = store->rawItem(store->service(project), name);
    if (!item)
        throw StoreError::secretNotFound(name);
    if (!decodeMetadata(item->generic))
        throw StoreError::unreadableMetadata(name);
    TrashEntry entry = keepVerifiedCopy(*item, project, name, TrashEntry::Kind::secret,
                                        TrashEntry::Reason::deleted, std::nullopt);
    applyIfUnchanged(*item, entry, [&] { store->deleteSecret(project, name); });
    return entry;
}

std::optional<TrashEntry> SafeStore::saveSecret(const Secret& secret) const {
    if (secret.name == Project::markerAccount)
        throw StoreError::invalidName(secret.name);
    auto existing = store->rawItem(store->service(secret.project), secret.name);
    if (!existing) {
        store->addSecret(secret);
        return std::nullopt;
    }
    auto metadata = decodeMetadata(existing->generic);
    if (!metadata)
        throw StoreError::unreadableMetadata(secret.name);
    // Nothing would be lost here, so no copy is made. The same bytes under another kind do count
    // as a replacement and go on to the copy below.
    if (existing->value == secret.value && metadata->kind == secret.metadata.kind) {
        store->updateMetadata(secret.project, secret.name, secret.metadata);
        return std::nullopt;
    }
    TrashEntry entry =
        keepVerifiedCopy(*existing, secret.project, secret.name, TrashEntry::Kind::secret,
                         TrashEntry::Reason::replaced, std::nullopt);
    applyIfUnchanged(*existing, entry, [&] { store->saveSecret(secret); });
    return entry;
}

} // namespace orrindel
