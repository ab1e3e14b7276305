#pragma once

// The model fixture with the session's real keyring as the store, in a scope of the test's own:
// setup done, "web" holding API_KEY.

#include "tests/app/support/ModelFixture.h"
#include "tests/platform/TestKeychain.h"

#include <memory>

namespace orrindel::testing {

class KeyringModelFixture : public ModelFixture {
  protected:
    void SetUp() override {
        setupDoneBefore();
        keyring->createProject("web");
        keyring->saveSecret({"web", "API_KEY", toBytes("mine"), {}});
    }

    // A model over the keyring, loaded.
    AppModel& keyringModel() {
        auto s = setup();
        s.store = keyring;
        model = std::make_unique<AppModel>(s);
        model->reload();
        return *model;
    }

    std::shared_ptr<TestKeychainStore> keyring = std::make_shared<TestKeychainStore>();
};

} // namespace orrindel::testing
