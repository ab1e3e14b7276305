#pragma once

#include "core/store/RawItem.h"

#include <string>

namespace orrindel {

// An item in the store's project services that no project and name lead to, so no listing of
// projects or secrets shows it: another program wrote it there. It is listed as unreadable and
// can be moved to Recently Deleted.
struct UnreadableItem {
    enum class Reason {
        // The service's rest after the prefix is no valid project name.
        notAProject,
        // The item has an empty account.
        noName,
        // Another item of the same service and account answers to that name (see the store).
        duplicate,
        // The item's attributes can't be read: another program stored text in them that the bus
        // refuses to carry. Only `id` is known, and the service when a read of one service found
        // it; no copy of it can be kept.
        attributesUnreadable,
        // A read of values found the item under its project and name, but its value can't be
        // read: the keyring answers for it with text the bus refuses (another program gave the
        // value such a content type). No copy of it can be kept. No listing of items tells of it.
        valueUnreadable,
    };

    // The store's own name for exactly this item.
    std::string id;
    RawAttributes attributes;
    Reason reason = Reason::notAProject;

    friend bool operator==(const UnreadableItem&, const UnreadableItem&) = default;
};

// Whether a copy of the item can be kept in Recently Deleted, so that it can be moved there.
inline bool canBeMovedToRecentlyDeleted(const UnreadableItem& item) {
    return item.reason != UnreadableItem::Reason::attributesUnreadable &&
           item.reason != UnreadableItem::Reason::valueUnreadable;
}

} // namespace orrindel
