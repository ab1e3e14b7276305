#include "core/platform/SecretServiceErrors.h"

#include "core/platform/GLibPointers.h"

#include <string>

namespace orrindel::SecretServiceErrors {

namespace {

std::string plainMessage(const GError* error) {
    if (!error)
        return "unknown error";
    GError* copy = g_error_copy(error);
    g_dbus_error_strip_remote_error(copy);
    std::string text = copy->message ? copy->message : "unknown error";
    g_error_free(copy);
    return text;
}

} // namespace

KeychainStatus noSessionBus(const GError* error) {
    return KeychainStatus::failure(
        "there is no D-Bus session bus to reach the keyring (" + plainMessage(error) +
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

KeychainStatus unexpectedReply(const char* what) {
    return KeychainStatus::failure(std::string("the keyring gave an unexpected answer to ") + what +
                                   "; restart your keyring and try again");
}

KeychainStatus fromCall(const GError* error) {
    if (!error)
        return KeychainStatus::failure("the keyring failed without saying why; try again");
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED))
        return notRunning();
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT))
        return KeychainStatus::failure(
            "the keyring didn't answer in time; check that it is running and not waiting for "
            "input, then try again");
    GCharPtr remote(g_dbus_error_get_remote_error(error));
    if (remote && std::string(remote.get()) == "org.freedesktop.Secret.Error.IsLocked")
        return locked();
    return KeychainStatus::failure("the keyring reported an error: " + plainMessage(error) +
                                   "; try again, or restart your keyring");
}

} // namespace orrindel::SecretServiceErrors
