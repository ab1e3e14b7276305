#pragma once

#include "core/platform/KeychainStatus.h"

#include <gio/gio.h>

namespace orrindel::SecretServiceErrors {

// The failures the user can act on, as sentences that say what to do.
KeychainStatus noSessionBus(const GError* error);
KeychainStatus notRunning();
KeychainStatus locked();
KeychainStatus noDefaultCollection();
KeychainStatus unexpectedReply(const char* what);
// Any failed call, told apart by its D-Bus error.
KeychainStatus fromCall(const GError* error);

} // namespace orrindel::SecretServiceErrors
