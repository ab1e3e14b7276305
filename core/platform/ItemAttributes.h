#pragma once

#include "core/platform/KeychainItem.h"

#include <map>
#include <optional>
#include <string>

namespace orrindel {

// Which items a keychain sees: its schema, synchronisation state and access group.
struct KeychainScope {
    bool synchronizable = true;
    std::string accessGroup = ORRINDEL_ACCESS_GROUP;
};

using AttributeMap = std::map<std::string, std::string>;

// The stored layout of an item's attributes: "xdg:schema" = "orrindel.Item", "service",
// "account", "generic" (the generic attribute as UTF-8 text, or base64 in "generic-base64"
// when it is not UTF-8), "synchronizable" and "accessGroup".
namespace ItemAttributes {

inline constexpr const char* schemaName = "orrindel.Item";

AttributeMap forItem(const KeychainScope& scope, const std::string& service,
                     const std::string& account, const std::optional<KeychainBytes>& generic);
// The attributes to search by: the scope, plus service and account when the query names them
// (not the account when it names the item's path).
AttributeMap forQuery(const KeychainScope& scope, const KeychainQuery& query);
std::optional<KeychainBytes> generic(const AttributeMap& attributes);
// Text that the keyring can store: valid UTF-8 without NUL characters.
bool isStorableText(const std::string& text);

} // namespace ItemAttributes
} // namespace orrindel
