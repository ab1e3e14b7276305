#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace orrindel {

// How a keychain meets the prompts a keyring raises to finish a call or to have its user confirm
// it (KeePassXC raises one for every new item and every deletion, and another before a program
// reads items it did not make, when its confirmations are on).
struct KeychainPrompts {
    // Shown, and waited for until the user answers. Otherwise the prompt is dismissed and the
    // call fails with a sentence that says the keyring asked for a confirmation.
    bool allowed = false;
    // The window the prompt belongs to: an X11 window id in decimal, "" for none. Called on the
    // thread of the call, when the prompt is shown.
    std::function<std::string()> windowId;
    // How long the user has to answer.
    std::chrono::milliseconds deadline = std::chrono::minutes(2);
};

} // namespace orrindel
