#pragma once

#include "core/platform/KeychainStatus.h"

#include <string>
#include <systemd/sd-bus.h>

namespace orrindel::SecretServiceErrors {

// The failures the user can act on, as sentences that say what to do.
KeychainStatus noSessionBus(const std::string& detail);
KeychainStatus notRunning();
KeychainStatus locked();
KeychainStatus noDefaultCollection();
KeychainStatus unexpectedReply(const char* what);
// A change would have to rewrite an item whose attributes can't be read.
KeychainStatus unreadableItem();
KeychainStatus timedOut();
// A prompt that this process may not show (the command-line tool shows none).
KeychainStatus confirmationNeeded();
// The user dismissed the keyring's prompt.
KeychainStatus confirmationDeclined();
// The keyring's prompt was still open at its deadline.
KeychainStatus confirmationUnanswered();
// The caller stopped waiting (a signal arrived).
KeychainStatus interrupted();
// A message that could not be built or sent, or an answer that could not be read.
KeychainStatus fromErrno(int error);
// Any failed call, told apart by its D-Bus error.
KeychainStatus fromCall(const sd_bus_error* error);

} // namespace orrindel::SecretServiceErrors
