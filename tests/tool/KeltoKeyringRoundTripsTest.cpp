// How many round trips a run waits for, on the session's real keyring reached through a stand-in
// for the bus that answers requests for values late. The tool in this process, in a scope of its
// own.

#include "KeyringTool.h"

#include "tests/support/LateKeyring.h"
#include "tests/support/SilentBus.h"

#include <gtest/gtest.h>

using namespace orrindel;
using namespace orrindel::test;

namespace {

// "web" with 99 secrets, "shared" with one.
class KeltoKeyringRoundTrips : public KeyringTool {
  protected:
    void SetUp() override {
        std::vector<Secret> secrets = {textSecret("shared", "COMMON", "common-value")};
        for (int i = 0; i < 99; ++i)
            secrets.push_back(textSecret("web", "KEY_" + std::to_string(100 + i),
                                         "value-" + std::to_string(100 + i)));
        seed({"web"}, secrets);
    }
};

// A keyring far away, or busy with other programs, answers each request late: a run that asked
// for one value at a time would wait for as many round trips as the project has items. A run asks
// for 64 values at once, so that 101 items take two round trips. Its searches are the two of its
// projects, nothing more.
TEST_F(KeltoKeyringRoundTrips, ARunAsksForManyValuesAtOnce) {
    const std::size_t items = store.accounts(store.service("web")).size() +
                              store.accounts(store.service("shared")).size();
    ASSERT_EQ(items, 101u); // the project's own item too
    LateKeyring late(items, 64);
    ASSERT_TRUE(late.ok());
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", late.address());
    KeychainStore lateStore(orrindel::testing::keychainFor(store.scope()), "orrindel-test.", false);
    Kelto tool(
        lateStore, environment, FileMaterializer((folder.path / "runs").string()),
        [this](std::string_view text) { out += text; },
        [this](std::string_view text) { err += text; });
    const auto values = folder.path / "values";
    EXPECT_EQ(tool.run({"web", "sh", "-c",
                        "printf '%s|%s|%s' \"$KEY_100\" \"$KEY_198\" \"$COMMON\" > \"$0\"",
                        values.string()}),
              0)
        << err;
    EXPECT_EQ(readWhole(values), "value-100|value-198|common-value");
    EXPECT_EQ(late.calls("GetSecrets"), items);
    EXPECT_EQ(late.rounds(), 2u);
    EXPECT_EQ(late.calls("SearchItems"), 2u);
}

} // namespace
