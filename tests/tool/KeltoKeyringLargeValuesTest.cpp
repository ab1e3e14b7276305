// Values that together pass what one answer of the message bus may carry. A keyring that answers a
// request for them with one message larger than that is cut off the bus, and every program that
// uses it fails until it starts again; each value alone is an answer it can give. The tool in this
// process on the session's real keyring, in a scope of its own.

#include "KeyringTool.h"

#include <gtest/gtest.h>

using namespace orrindel;
using namespace orrindel::test;

namespace {

// The bus refuses an array longer than 64 MiB, so a keyring can't answer for two values just over
// half of that together; gnome-keyring and KeePassXC both drop off the bus when they try.
constexpr std::size_t largeCount = 2;
constexpr std::size_t largeSize = 32 * 1024 * 1024 + 256 * 1024;

class KeltoKeyringLargeValues : public KeyringTool {
  protected:
    // A keyring writes and encrypts 32 MiB per value; on a busy machine that takes longer than a
    // user's call is given.
    KeltoKeyringLargeValues() : KeyringTool({.callTimeout = std::chrono::minutes(5)}) {}

    void SetUp() override {
        seed({"web"},
             {textSecret("web", "GOOD_1", "good-one"), textSecret("shared", "GOOD_2", "good-two")});
    }

    // Whether the keyring still answers a program that comes after the tool, with the items it
    // holds for "web".
    std::size_t itemsAnotherProgramFinds() {
        auto keychain = orrindel::testing::keychainFor(store.scope(), store.wait());
        auto found = keychain->copyAll({store.service("web"), std::nullopt}, {});
        EXPECT_TRUE(found.status.ok()) << found.status.text;
        return found.value.size();
    }
};

// A listing, a run and an example each read the project's values; after each, another program
// still finds the keyring. Each leaves the large values out, as the environment can't carry
// them.
TEST_F(KeltoKeyringLargeValues, ValuesTooLargeForOneAnswerAreReadAndTheKeyringStays) {
    const std::size_t count = largeCount;
    const std::string notice = "kelto: left out " + std::to_string(count) +
                               " secrets whose values environment variables can't carry (";
    for (std::size_t i = 0; i < count; ++i)
        store.saveSecret(textSecret("web", "LARGE_" + std::to_string(i),
                                    std::string(largeSize, static_cast<char>('a' + i))));
    const std::size_t held = itemsAnotherProgramFinds();
    ASSERT_EQ(held, count + 2); // the project's own item, GOOD_1 and the large ones

    EXPECT_EQ(run({"list", "web"}), 0) << err;
    EXPECT_EQ(out, "GOOD_1  text\nGOOD_2  text  (shared)\n");
    EXPECT_TRUE(err.starts_with(notice)) << err;
    EXPECT_EQ(itemsAnotherProgramFinds(), held);

    const auto values = folder.path / "values";
    EXPECT_EQ(
        run({"web", "sh", "-c", "printf '%s|%s|%s' \"$GOOD_1\" \"$GOOD_2\" \"$LARGE_0\" > \"$0\"",
             values.string()}),
        0)
        << err;
    EXPECT_EQ(readWhole(values), "good-one|good-two|");
    EXPECT_TRUE(err.starts_with(notice)) << err;
    EXPECT_EQ(itemsAnotherProgramFinds(), held);

    EXPECT_EQ(run({"export", "web", "web.env", "--example"}), 0) << err;
    EXPECT_EQ(out, "Wrote web.env with 1 key for web.\n");
    EXPECT_TRUE(err.starts_with(notice)) << err;
    EXPECT_EQ(itemsAnotherProgramFinds(), held);
}

} // namespace
