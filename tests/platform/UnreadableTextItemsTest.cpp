// Items that another program stored with a Unicode noncharacter, which the keyring keeps but the
// bus refuses to carry: in an attribute the item can't be read at all, in the label alone it can,
// without its label. On the session's real keyring, in a scope of the test's own.

#include "tests/platform/TestKeychain.h"

#include "core/store/SafeStore.h"
#include "core/store/StoreError.h"
#include "tests/support/ForeignItem.h"
#include "tests/support/StoreContract.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orrindel {
namespace {

using ::testing::ElementsAre;
using testing::TestKeychainStore;

class ItemsWithUnreadableText : public ::testing::Test {
  protected:
    std::shared_ptr<TestKeychainStore> store = std::make_shared<TestKeychainStore>();

    void SetUp() override {
        store->createProject("web");
        store->saveSecret({"web", "A", toBytes("alpha"), {}});
    }

    void writeForeign(const std::string& account, const std::string& value,
                      const std::string& label = "Another program's item") {
        auto attributes = testsupport::foreignAttributes(
            store->scope().accessGroup, store->service("web"), account,
            {{"generic", R"({"kind":"text"})"}, {"written-by", "another program"}});
        ASSERT_EQ(testsupport::storeForeignItem(attributes, value, label), 0);
    }

    std::vector<std::string> accountsIn(const std::string& service) {
        std::vector<std::string> accounts;
        for (const auto& item : store->rawItems(service))
            accounts.push_back(item.account);
        return accounts;
    }
};

// Every read leaves the item out and reads the rest; the walk over every item lists it as
// unreadable, after the others, and a read of the project's secrets tells of it, after the item
// without a name.
TEST_F(ItemsWithUnreadableText, EveryReadLeavesTheItemOutAndReadsTheRest) {
    writeForeign("B\uFFFE", "theirs");
    writeForeign("", "blank");

    StoreContents contents = store->contents();
    ASSERT_EQ(contents.projects.size(), 2u);
    ASSERT_EQ(contents.summaries["web"].size(), 1u);
    EXPECT_EQ(contents.summaries["web"][0].name, "A");
    ASSERT_EQ(contents.unreadable.size(), 2u);
    EXPECT_EQ(contents.unreadable[0].reason, UnreadableItem::Reason::noName);
    const UnreadableItem& unread = contents.unreadable[1];
    EXPECT_EQ(unread.reason, UnreadableItem::Reason::attributesUnreadable);
    EXPECT_FALSE(unread.id.empty());
    EXPECT_EQ(store->unreadableItems(), contents.unreadable);

    EXPECT_THAT(store->listProjects(), ElementsAre("shared", "web"));
    EXPECT_THAT(accountsIn(store->service("web")), ElementsAre("", "A", "__project__"));
    ASSERT_EQ(store->listSecrets("web").size(), 1u);

    std::vector<UnreadableItem> told;
    store->setUnreadableNotice([&](const std::vector<UnreadableItem>& items) {
        told.insert(told.end(), items.begin(), items.end());
    });
    auto lists = store->secretsOf({"web", "shared"});
    ASSERT_EQ(lists[0].size(), 1u);
    EXPECT_EQ(lists[0][0].name, "A");
    // The item without a name too, as the listing of every item tells of it.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].reason, UnreadableItem::Reason::noName);
    EXPECT_EQ(told[0].id, contents.unreadable[0].id);
    EXPECT_EQ(told[1].attributes.service, store->service("web"));
    EXPECT_EQ(told[1].id, unread.id);
}

// Moving the project would rewrite the item's attributes without knowing them: it is refused, for
// that item and not as a keyring that isn't available, and nothing moves.
TEST_F(ItemsWithUnreadableText, AChangeThatWouldRewriteItIsRefusedWhole) {
    writeForeign("B", "theirs", "Another program's item");
    auto attributes = testsupport::foreignAttributes(
        store->scope().accessGroup, store->service("web"), "C",
        {{"origin", "\U0010FFFF"}, {"written-by", "another program"}});
    ASSERT_EQ(testsupport::storeForeignItem(attributes, "odd"), 0);
    const auto before = testsupport::snapshot(*store);
    try {
        store->renameProject("web", "site");
        ADD_FAILURE() << "renamed";
    } catch (const StoreError& error) {
        EXPECT_EQ(error, StoreError::projectHoldsUnreadableItem("web"));
    }
    EXPECT_EQ(testsupport::snapshot(*store), before);
}

// A label the bus refuses leaves the item readable without it: listed, copied to Recently Deleted
// and put back with its value and details.
TEST_F(ItemsWithUnreadableText, AnItemWhoseLabelAloneCantBeReadIsReadWithoutIt) {
    writeForeign("B", "theirs", "Their label \uFDD0");
    auto item = store->rawItem(store->service("web"), "B");
    ASSERT_TRUE(item);
    EXPECT_EQ(toString(item->value), "theirs");
    EXPECT_EQ(item->label, std::nullopt);
    EXPECT_THAT(accountsIn(store->service("web")), ElementsAre("A", "B", "__project__"));

    SafeStore safe{store, [] { return Date::fromUnix(1767225600.0); }};
    const TrashEntry entry = safe.deleteSecret("web", "B");
    EXPECT_FALSE(store->rawItem(store->service("web"), "B"));
    safe.restore(entry);
    auto back = store->rawItem(store->service("web"), "B");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value, item->value);
    EXPECT_EQ(back->generic, item->generic);
}

} // namespace
} // namespace orrindel
