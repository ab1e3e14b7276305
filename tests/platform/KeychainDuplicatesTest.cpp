/*
 * Puts two items with the same project and account into the keyring and checks which of them each
 * operation takes, what becomes of the other, and which value is kept as a copy. Foreign items are
 * written past the store, then valuesOf shows what the keyring holds, while namesIn and the
 * store's own calls show what the store makes of it. The store and the SafeStore work on the same
 * object, so a change through one is seen through the other. Tests that need a known first item
 * call nextSecond between the two writes.
 */
#include "tests/platform/TestKeychain.h"

#include "core/store/SafeStore.h"
#include "core/store/StoreError.h"
#include "tests/support/ForeignItem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace orrindel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TestKeychainStore;
using testsupport::foreignAttributes;
using testsupport::storeForeignItem;

// Another program wrote a second item with the project and name of a secret: every operation
// must touch only the item it chose, and keep a copy of every value it removes or overwrites.
class KeychainDuplicatesTest : public ::testing::Test {
  protected:
    std::shared_ptr<TestKeychainStore> store = std::make_shared<TestKeychainStore>();
    // Built from store, so it must be declared after it, as members are initialised in that order.
    // Its clock stands still, which keeps the time of the run out of the results.
    SafeStore safe{store, [] { return Date::fromUnix(1767225600.0); }};

    void SetUp() override { store->createProject("web"); }

    // The written-by mark makes two items differ in their attributes even when project and account
    // are equal. A failed ASSERT leaves only this helper, and the test that called it goes on.
    void writeForeign(const std::string& project, const std::string& account,
                      const std::string& value, const std::string& mark) {
        ASSERT_EQ(
            storeForeignItem(foreignAttributes(store->scope().accessGroup, store->service(project),
                                               account, {{"written-by", mark}}),
                             value),
            0);
    }

    // The values of every item of the project with that account, the one that stands first.
    std::vector<std::string> valuesOf(const std::string& project, const std::string& account) {
        // Keeps the order rawItems gives, which the tests compare as well as the values.
        std::vector<std::string> values;
        for (const auto& item : store->rawItems(store->service(project)))
            if (item.account == account)
                values.push_back(toString(item.value));
        return values;
    }

    // The keyring tells when it created an item in whole seconds; where its item paths don't
    // follow creation (KeePassXC names items by random identifiers), two items made within one
    // second tie. Waits for the clock's next second, so that the next item is made later than
    // every item made so far.
    static void nextSecond() {
        // At 12.3 s this sleeps until 13.0; exactly on a second it waits a whole one, so the next
        // item never shares a second with the last.
        auto now = std::chrono::system_clock::now();
        std::this_thread::sleep_until(std::chrono::floor<std::chrono::seconds>(now) +
                                      std::chrono::seconds(1));
    }

    // A name listed twice would appear twice here, so a single "API_KEY" shows that the second
    // item was left out of the list.
    std::vector<std::string> namesIn(const std::string& project) {
        std::vector<std::string> names;
        for (const auto& summary : store->listSecrets(project))
            names.push_back(summary.name);
        return names;
    }
};

TEST_F(KeychainDuplicatesTest, TheItemWrittenFirstStandsForTheNameAndTheOtherIsListedUnreadable) {
    // Both items are foreign, so nothing but the order of writing can put one before the other.
    writeForeign("web", "API_KEY", "older", "a");
    nextSecond();
    writeForeign("web", "API_KEY", "newer", "b");

    EXPECT_THAT(namesIn("web"), ElementsAre("API_KEY"));
    // Reading one secret, reading all and taking the contents are separate calls, and they must
    // agree on the same single item.
    EXPECT_EQ(toString(store->secret("web", "API_KEY")->value), "older");
    ASSERT_EQ(store->secrets("web").size(), 1u);
    EXPECT_EQ(toString(store->secrets("web").front().value), "older");
    EXPECT_EQ(store->contents().summaries["web"].size(), 1u);
    EXPECT_THAT(valuesOf("web", "API_KEY"), ElementsAre("older", "newer"));

    // The item passed over isn't lost: it is reported as a duplicate, and its value can be read
    // through that report.
    auto unreadable = store->unreadableItems();
    ASSERT_EQ(unreadable.size(), 1u);
    EXPECT_EQ(unreadable[0].reason, UnreadableItem::Reason::duplicate);
    EXPECT_EQ(unreadable[0].attributes.account, "API_KEY");
    EXPECT_EQ(toString(store->unreadableItem(unreadable[0])->value), "newer");
}

TEST_F(KeychainDuplicatesTest, DeletingOrOverwritingTheSecretKeepsTheOtherItemAndACopy) {
    // `change` returns the entry of the copy it made, and `left` holds the values that must remain
    // under the name, in order.
    struct Case {
        const char* name;
        std::function<TrashEntry(SafeStore&)> change;
        std::vector<std::string> left;
    };
    // saveSecret's result may be dereferenced because "mine" is already stored under the name when
    // the change runs, so there is an old value to copy.
    const std::vector<Case> cases = {
        {"delete", [](SafeStore& s) { return s.deleteSecret("web", "API_KEY"); }, {"theirs"}},
        {"overwrite",
         [](SafeStore& s) {
             return *s.saveSecret({"web", "API_KEY", toBytes("new"), {}});
         },
         {"new", "theirs"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written a second before the foreign item, "mine" stands for the name, and so it is the
        // one the change must hit.
        store->saveSecret({"web", "API_KEY", toBytes("mine"), {}});
        nextSecond();
        writeForeign("web", "API_KEY", "theirs", c.name);

        TrashEntry entry = c.change(safe);

        // After the overwrite "new" still comes before "theirs": the secret keeps its place and
        // doesn't become the duplicate.
        EXPECT_EQ(valuesOf("web", "API_KEY"), c.left);
        EXPECT_EQ(toString(safe.storedValue(entry)), "mine");
        // Clean up for the next case: the project's secrets and every copy.
        for (const auto& item : store->rawItems(store->service("web")))
            if (item.account == "API_KEY")
                store->deleteRawItem(item.service, item.account);
        // Empties the trash too, so that the next case starts without this one's copies.
        safe.deleteAllNow(safe.recentlyDeleted());
    }
}

TEST_F(KeychainDuplicatesTest, TheOtherItemGoesToRecentlyDeletedAndComesBackUnderANewName) {
    store->saveSecret({"web", "API_KEY", toBytes("mine"), {}});
    nextSecond();
    writeForeign("web", "API_KEY", "theirs", "a");
    auto unreadable = store->unreadableItems();
    ASSERT_EQ(unreadable.size(), 1u);

    TrashEntry entry = safe.removeUnreadable(unreadable[0]);

    EXPECT_THAT(valuesOf("web", "API_KEY"), ElementsAre("mine"));
    EXPECT_THAT(store->unreadableItems(), IsEmpty());
    // The entry must be readable before its value is asked for and restored below.
    ASSERT_TRUE(entry.isReadable);
    EXPECT_EQ(toString(safe.storedValue(entry)), "theirs");
    // "mine" still holds the old name, so the removed item comes back under a free one and both
    // values can be read side by side.
    safe.restoreAs(entry, "API_KEY_RESTORED");
    EXPECT_EQ(toString(store->secret("web", "API_KEY_RESTORED")->value), "theirs");
    EXPECT_EQ(toString(store->secret("web", "API_KEY")->value), "mine");
}

TEST_F(KeychainDuplicatesTest, MovesAndRenamesTakeOnlyTheChosenItemOrBothTogether) {
    store->saveSecret({"web", "API_KEY", toBytes("mine"), {}});
    nextSecond();
    writeForeign("web", "API_KEY", "theirs", "a");

    // A move within one project is a rename. It takes "mine" alone, which leaves "theirs" as the
    // only item called API_KEY and therefore its secret.
    store->moveSecret("web", "API_KEY", "web", "OTHER_KEY");
    EXPECT_THAT(namesIn("web"), ElementsAre("API_KEY", "OTHER_KEY"));
    EXPECT_EQ(toString(store->secret("web", "API_KEY")->value), "theirs");
    EXPECT_EQ(toString(store->secret("web", "OTHER_KEY")->value), "mine");

    // OTHER_KEY now has two items as well. Renaming the project must bring both along in the same
    // order, since one left behind would keep the old project alive.
    writeForeign("web", "OTHER_KEY", "second", "b");
    store->renameProject("web", "app");
    EXPECT_THAT(valuesOf("app", "OTHER_KEY"), ElementsAre("mine", "second"));
    EXPECT_THAT(valuesOf("app", "API_KEY"), ElementsAre("theirs"));

    store->updateMetadata("app", "OTHER_KEY", SecretMetadata{.note = "noted"});
    EXPECT_EQ(store->secret("app", "OTHER_KEY")->metadata.note, "noted");
    // The details belong on the first item only. The other is recognised by its value and must
    // still have no generic data.
    for (const auto& item : store->rawItems(store->service("app"))) {
        if (toString(item.value) == "second") {
            EXPECT_FALSE(item.generic) << "the other item's details were written";
        }
    }
}

TEST_F(KeychainDuplicatesTest, ItemsWithoutAProjectOrANameAreListedAndRemovedWithACopy) {
    // Three items the store can't list as secrets: one without a project, one whose project is in
    // capitals, and one without a name.
    writeForeign("", "__project__", "", "a");
    writeForeign("UPPER", "TOKEN", "upper", "b");
    writeForeign("web", "", "blank", "c");
    store->saveSecret({"web", "API_KEY", toBytes("mine"), {}});

    // "UPPER" must not appear as a project; "shared" does, though this test doesn't create it.
    EXPECT_THAT(store->listProjects(), ElementsAre("shared", "web"));
    EXPECT_THAT(namesIn("web"), ElementsAre("API_KEY"));
    auto unreadable = store->unreadableItems();
    ASSERT_EQ(unreadable.size(), 3u);

    for (const auto& item : unreadable) {
        // Read before the removal, because afterwards the report no longer leads to an item. The
        // value is then compared with the raw copy in the trash, found by the entry's id.
        auto before = store->unreadableItem(item);
        ASSERT_TRUE(before);
        TrashEntry entry = safe.removeUnreadable(item);
        EXPECT_FALSE(store->unreadableItem(item));
        EXPECT_EQ(store->rawItem(store->trashService(), entry.id)->value, before->value);
    }
    EXPECT_THAT(store->unreadableItems(), IsEmpty());
    EXPECT_THAT(valuesOf("web", "API_KEY"), ElementsAre("mine"));
    // One entry for each removed item, so no copy replaced another.
    EXPECT_EQ(safe.recentlyDeleted().size(), 3u);
}

} // namespace
} // namespace orrindel
