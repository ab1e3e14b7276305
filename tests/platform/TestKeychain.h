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

// A keychain of its own for each test: the access group sets it apart from every other test
// that runs at the same time in the same keyring, and its items are removed at the end.
class TestKeychain {
  public:
    TestKeychain() {
        static std::atomic<int> counter{0};
        scope_.synchronizable = false;
        scope_.accessGroup =
            "orrindel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    }
    ~TestKeychain() { keychain()->remove({}); }
    TestKeychain(const TestKeychain&) = delete;
    TestKeychain& operator=(const TestKeychain&) = delete;

    std::unique_ptr<SecretServiceKeychain> keychain() const {
        return std::make_unique<SecretServiceKeychain>(scope_, runtimeFolder(processEnvironment()) /
                                                                   "keyring.lock");
    }
    std::unique_ptr<KeychainStore> store(std::string prefix = "orrindel-test.") const {
        return std::make_unique<KeychainStore>(keychain(), std::move(prefix), false);
    }
    const KeychainScope& scope() const { return scope_; }

  private:
    KeychainScope scope_;
};

} // namespace orrindel::testing
