#pragma once

#include "core/platform/PrivateFolder.h"
#include "core/platform/SecretServiceKeychain.h"
#include "core/store/KeychainStore.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

extern char** environ;

namespace orrindel::testing {

inline std::map<std::string, std::string> processEnvironment() {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        auto equals = text.find('=');
        if (equals != std::string::npos)
            environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return environment;
}

// A scope of its own: the access group sets it apart from every other test that runs at the
// same time in the same keyring.
inline KeychainScope uniqueScope() {
    static std::atomic<int> counter{0};
    return {.synchronizable = false,
            .accessGroup =
                "orrindel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)};
}

// Shows the keyring's prompts, as the application does: KeePassXC finishes every new item and
// every deletion with one.
inline std::unique_ptr<SecretServiceKeychain> keychainFor(const KeychainScope& scope,
                                                          DBusWait wait = {}) {
    return std::make_unique<SecretServiceKeychain>(
        scope, runtimeFolder(processEnvironment()) / "keyring.lock", wait,
        KeychainPrompts{.allowed = true});
}

// A keychain store on a scope of its own, which removes all its items when it ends.
class TestKeychainStore : public KeychainStore {
  public:
    // `wait`: how long each keyring call may take, for a test whose calls carry far more than
    // usual.
    explicit TestKeychainStore(KeychainScope scope = uniqueScope(),
                               std::string prefix = "orrindel-test.", DBusWait wait = {})
        : KeychainStore(keychainFor(scope, wait), std::move(prefix), false),
          scope_(std::move(scope)), wait_(wait) {}
    ~TestKeychainStore() override { keychainFor(scope_, wait_)->remove({}); }

    const KeychainScope& scope() const { return scope_; }
    const DBusWait& wait() const { return wait_; }

  private:
    KeychainScope scope_;
    DBusWait wait_;
};

} // namespace orrindel::testing
