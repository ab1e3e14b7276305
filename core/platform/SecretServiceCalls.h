#pragma once

// What SecretServiceKeychain's reads and writes share: calls it makes of the keyring and how it
// tells which items a query can reach.

#include "core/platform/KeychainItem.h"
#include "core/platform/KeychainPrompts.h"
#include "core/platform/KeychainStatus.h"
#include "core/platform/SecretServiceConnection.h"
#include "core/platform/SecretServiceItem.h"

#include <optional>
#include <string>
#include <vector>

namespace orrindel::secretservicecalls {

// Reads one property of an object.
DBusCall propertyCall(const std::string& path, const char* interface, const char* name);

// Asks the keyring to unlock items that it keeps locked for this program (KeePassXC does, when
// its confirmations are on, until its user allows this program to read them), completing the
// prompt it raises for that.
KeychainStatus unlockItems(SecretServiceConnection& connection,
                           const std::vector<std::string>& paths, const KeychainPrompts& prompts);

// A query whose service or account the keyring could not hold matches nothing.
bool canMatch(const KeychainQuery& query);

// An item's service, account (empty when it has none) and generic attribute; nothing without a
// service.
std::optional<KeychainItem> identity(const SecretServiceItem& item);

} // namespace orrindel::secretservicecalls
