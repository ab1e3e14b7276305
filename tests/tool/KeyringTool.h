#pragma once

// The tool in this process over a keychain store of a scope of its own, on the session's real
// keyring: there what a test stores reaches no other test's runs, listings and backups. A fixture
// derives from it and seeds the store in its SetUp.

#include "ToolHarness.h"

#include "core/store/StoreError.h"
#include "tests/platform/TestKeychain.h"
#include "tests/support/KeyringSession.h"

#include <gtest/gtest.h>

namespace orrindel::test {

class KeyringTool : public ::testing::Test {
  protected:
    // `wait`: how long each keyring call may take, where a fixture's calls carry far more than
    // usual.
    explicit KeyringTool(DBusWait wait = {})
        : store(orrindel::testing::uniqueScope(), "orrindel-test.", wait) {}

    // Makes the projects and saves the secrets; a keyring that can't be seeded fails the test
    // inside the test session and skips it elsewhere.
    void seed(const std::vector<std::string>& projects, const std::vector<Secret>& secrets) {
        try {
            for (const auto& project : projects)
                store.createProject(project);
            for (const auto& secret : secrets)
                store.saveSecret(secret);
        } catch (const StoreError& error) {
            ORRINDEL_KEYRING_MISSING("seeding failed: " + error.message());
        }
    }

    int run(const std::vector<std::string>& arguments) {
        out.clear();
        err.clear();
        Kelto tool(
            store, environment, FileMaterializer((folder.path / "runs").string()),
            [this](std::string_view text) { out += text; },
            [this](std::string_view text) { err += text; });
        tool.currentDirectory = folder.path;
        return tool.run(arguments);
    }

    orrindel::testing::TestKeychainStore store;
    // The environment the tool is started with.
    Environment environment{{"PATH", "/usr/bin:/bin"}};
    TemporaryFolder folder;
    std::string out;
    std::string err;
};

} // namespace orrindel::test
