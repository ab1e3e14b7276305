/*
 * Turns the ways a keyring call can fail into KeychainStatus values whose text goes to the user.
 * Functions without parameters return fixed sentences, while fromErrno and fromCall sort raw
 * errors and hand the recognised ones to those functions, so a lost service or a timeout reads the
 * same whichever way it was noticed. Unrecognised errors keep the system's or keyring's own words
 * inside a general sentence. Nothing here keeps state, so the functions can be called in any
 * order.
 */
#include "core/platform/SecretServiceErrors.h"

#include <cstring>
#include <string>

namespace orrindel::SecretServiceErrors {

namespace {

// Reads through the pointer unchecked, so callers must rule out null first, as fromCall does.
std::string messageOf(const sd_bus_error* error) {
    // An empty message counts as absent; otherwise the user's sentence would have a gap after its
    // colon.
    if (error->message && *error->message)
        return error->message;
    return error->name ? error->name : "unknown error";
}

} // namespace

KeychainStatus noSessionBus(const std::string& detail) {
    return KeychainStatus::failure(
        "there is no D-Bus session bus to reach the keyring (" + detail +
        "); run this inside your desktop session, or under dbus-run-session with a keyring "
        "started, and try again");
}

KeychainStatus notRunning() {
    return KeychainStatus::failure(
        "no keyring service is running; start your keyring (for example gnome-keyring, "
        "KeePassXC or KWallet with its Secret Service support turned on) and try again");
}

KeychainStatus locked() {
    return KeychainStatus::failure(
        "the default keyring is locked; unlock it (log in to your desktop, or unlock it in your "
        "keyring manager) and try again");
}

KeychainStatus noDefaultCollection() {
    return KeychainStatus::failure(
        "the keyring has no default collection; create or choose a default keyring in your "
        "keyring manager and try again");
}

// The argument must not be null and has to finish the sentence: "a search" gives "the keyring gave
// an unexpected answer to a search; restart your keyring and try again".
KeychainStatus unexpectedReply(const char* what) {
    return KeychainStatus::failure(std::string("the keyring gave an unexpected answer to ") + what +
                                   "; restart your keyring and try again");
}

// Carries its own code where the others here use the general failure, so a caller can tell this
// case apart without comparing text.
KeychainStatus unreadableItem() {
    return {KeychainStatus::Code::unreadableItem,
            "another program stored an item here whose attributes this program can't read (they "
            "hold characters that D-Bus doesn't carry), so it can't be changed; nothing was "
            "changed"};
}

KeychainStatus timedOut() {
    return KeychainStatus::failure(
        "the keyring didn't answer in time; check that it is running and not waiting for "
        "input, then try again");
}

KeychainStatus confirmationNeeded() {
    return KeychainStatus::failure(
        "the keyring asked for a confirmation, and kelto never shows one; turn that confirmation "
        "off in the keyring's settings (in KeePassXC: Tools > Settings > Secret Service "
        "Integration, \"Confirm when passwords are retrieved by clients\") and try again");
}

KeychainStatus confirmationDeclined() {
    return KeychainStatus::failure(
        "the keyring's request for confirmation was declined; try again and allow it");
}

KeychainStatus confirmationUnanswered() {
    return KeychainStatus::failure("the keyring's request for confirmation wasn't answered in "
                                   "time; try again and answer it in the keyring's window");
}

KeychainStatus interrupted() {
    return KeychainStatus::failure("reading the keyring was interrupted");
}

// Expects a positive errno value; sd-bus returns negative ones, which must be negated first or
// none of the comparisons match.
KeychainStatus fromErrno(int error) {
    if (error == ECONNRESET || error == ENOTCONN || error == EPIPE || error == ESHUTDOWN)
        return notRunning();
    if (error == ETIMEDOUT)
        return timedOut();
    return KeychainStatus::failure(
        "the keyring reported an error: " + std::string(std::strerror(error)) +
        "; try again, or restart your keyring");
}

KeychainStatus fromCall(const sd_bus_error* error) {
    // An error that is null or has no name offers nothing to sort by, and messageOf needs a real
    // one.
    if (!error || !sd_bus_error_is_set(error))
        return KeychainStatus::failure("the keyring failed without saying why; try again");
    if (sd_bus_error_has_names(error, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER,
                               SD_BUS_ERROR_DISCONNECTED))
        return notRunning();
    if (sd_bus_error_has_names(error, SD_BUS_ERROR_NO_REPLY, SD_BUS_ERROR_TIMEOUT))
        return timedOut();
    if (sd_bus_error_has_name(error, "org.freedesktop.Secret.Error.IsLocked"))
        return locked();
    return KeychainStatus::failure("the keyring reported an error: " + messageOf(error) +
                                   "; try again, or restart your keyring");
}

} // namespace orrindel::SecretServiceErrors
