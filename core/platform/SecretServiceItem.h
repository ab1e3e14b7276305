#pragma once

#include "core/platform/ItemAttributes.h"
#include "core/platform/KeychainItem.h"

#include <optional>
#include <string>

namespace orrindel {

// One stored item as the Secret Service shows it.
struct SecretServiceItem {
    std::string path;
    AttributeMap attributes;
    std::optional<std::string> label;
    std::optional<KeychainBytes> value;
    std::optional<double> created;
    std::optional<double> modified;
    // The keyring's answer about the item couldn't be read (see KeychainItem::unreadable): only
    // `path` is known, unless `valueUnreadable`.
    bool unreadable = false;
    // Of an unreadable item, only the value couldn't be read: its attributes are known.
    bool valueUnreadable = false;
};

} // namespace orrindel
