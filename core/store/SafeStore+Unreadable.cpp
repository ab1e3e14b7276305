#include "core/store/SafeStore.h"

#include "core/store/Project.h"
#include "core/store/StoreError.h"
#include "core/store/TrashError.h"

namespace orrindel {
namespace {

// How errors name an item that may have no name at all.
std::string shownName(const RawItem& item) {
    return item.account.empty() ? std::string("This item") : item.account;
}

} // namespace

TrashEntry SafeStore::removeUnreadable(const UnreadableItem& item) const {
    // Nothing could put back attributes that can't be read, so the item stays.
    if (!canBeMovedToRecentlyDeleted(item))
        throw TrashError::notVerified("This item");
    auto current = store->unreadableItem(item);
    if (!current)
        throw StoreError::secretNotFound(item.attributes.account.empty() ? "This item"
                                                                         : item.attributes.account);
    const std::string prefix = store->service("");
    const std::string project = current->service.starts_with(prefix)
                                    ? current->service.substr(prefix.size())
                                    : current->service;
    const bool isMarker = current->account == Project::markerAccount;
    TrashEntry entry = [&] {
        try {
            return keepVerifiedCopy(*current, project, isMarker ? project : current->account,
                                    isMarker ? TrashEntry::Kind::project : TrashEntry::Kind::secret,
                                    TrashEntry::Reason::deleted, std::nullopt);
        } catch (const TrashError& error) {
            if (error.kind() == TrashError::Case::notVerified)
                throw TrashError::notVerified(shownName(*current));
            throw;
        }
    }();

    // Exactly the item that was copied goes, and only while it is as copied; else the copy stays.
    auto again = store->unreadableItem(item);
    if (!again || *again != *current)
        throw TrashError::changedMeanwhile(shownName(*current));
    try {
        store->deleteUnreadableItem(item);
    } catch (...) {
        std::optional<RawItem> after;
        try {
            after = store->unreadableItem(item);
        } catch (...) {
        }
        if (after && *after == *current)
            discardEntryItem(entry.id);
        throw;
    }
    return entry;
}

} // namespace orrindel
