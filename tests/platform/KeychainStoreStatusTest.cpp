// How the keychain store turns the keyring's answers into its own results and errors, on a
// keychain that answers as told.
#include "core/store/KeychainStore.h"
#include "core/store/StoreError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace orrindel {
namespace {

// A keychain held in memory. A call with a queued answer takes that answer and leaves the items
// untouched; with an empty queue it works on the items. A test can so let one call fail and the
// next one succeed.
class ScriptedKeychain : public Keychain {
  public:
    // Open to the tests, which put in items that lack a value or carry broken metadata. Reads
    // return them in this order.
    std::vector<KeychainItem> items;
    // Answers given instead of doing the call, first come first served.
    std::deque<KeychainStatus> addAnswers, updateAnswers, copyAnswers;
    // Counts the calls of add, including those given a queued answer, so a test can tell an add
    // from an update.
    int adds = 0;

    KeychainStatus add(const KeychainItem& item) override {
        ++adds;
        if (auto answer = next(addAnswers))
            return *answer;
        // Service and account together identify an item, as both are set in this query.
        if (find({item.service, item.account}) != items.end())
            return KeychainStatus::duplicateItem();
        items.push_back(item);
        return KeychainStatus::success();
    }
    // Changes the first match. A field that the change leaves unset keeps its stored content, and
    // of the change just the value and the generic bytes are applied here.
    KeychainStatus update(const KeychainQuery& query, const KeychainChange& change) override {
        if (auto answer = next(updateAnswers))
            return *answer;
        auto it = find(query);
        if (it == items.end())
            return KeychainStatus::itemNotFound();
        if (change.value)
            it->value = change.value;
        if (change.generic)
            it->generic = change.generic;
        return KeychainStatus::success();
    }
    KeychainStatus remove(const KeychainQuery& query) override {
        auto it = find(query);
        if (it == items.end())
            return KeychainStatus::itemNotFound();
        items.erase(it);
        return KeychainStatus::success();
    }
    KeychainResult<std::vector<KeychainItem>> copyAll(const KeychainQuery& query,
                                                      KeychainRead read) override {
        // The result then carries the status and an empty list.
        if (auto answer = next(copyAnswers))
            return {*answer};
        std::vector<KeychainItem> found;
        // Takes each item by copy, so that clearing the value below doesn't clear the stored one.
        for (auto item : items)
            if (matches(item, query)) {
                // Without a request for values they are left out, though the item itself is still
                // returned.
                if (!read.values)
                    item.value.reset();
                found.push_back(item);
            }
        return {KeychainStatus::success(), found};
    }
    KeychainResult<bool> exists(const KeychainQuery& query) override {
        // Goes through copyAll, so it also uses up an answer queued in copyAnswers. A failure
        // gives its status and false.
        auto all = copyAll(query, {});
        return {all.status, !all.value.empty()};
    }

  private:
    // Takes the oldest queued answer. No value means that nothing is queued and the call should be
    // done on the items.
    static std::optional<KeychainStatus> next(std::deque<KeychainStatus>& answers) {
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // A field missing from the query matches anything: a query with a service and no account finds
    // the whole service.
    static bool matches(const KeychainItem& item, const KeychainQuery& query) {
        return (!query.service || item.service == *query.service) &&
               (!query.account || item.account == *query.account);
    }
    std::vector<KeychainItem>::iterator find(const KeychainQuery& query) {
        return std::find_if(items.begin(), items.end(),
                            [&](const KeychainItem& item) { return matches(item, query); });
    }
};

class KeychainStoreStatus : public ::testing::Test {
  protected:
    KeychainStoreStatus() {
        auto owned = std::make_unique<ScriptedKeychain>();
        // The plain pointer must be taken before the move, which leaves owned empty.
        keychain = owned.get();
        store = std::make_unique<KeychainStore>(std::move(owned), "orrindel.", true);
    }

    // Returns the StoreError that the action throws. Without one it records a failure and returns
    // an error that no test here expects, since something has to be returned.
    static StoreError errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const StoreError& error) {
            return error;
        }
        ADD_FAILURE() << "no StoreError";
        return StoreError::sharedIsProtected();
    }

    // Owned by store, so it is valid only as long as store is.
    ScriptedKeychain* keychain;
    std::unique_ptr<KeychainStore> store;
};

TEST_F(KeychainStoreStatus, AFailureBecomesUnavailableWithItsText) {
    // The first read of the listing gets this answer, whose text must appear unchanged in the
    // error and between parentheses in its message.
    keychain->copyAnswers.push_back(KeychainStatus::failure("the default keyring is locked"));
    auto error = errorOf([&] { store->listProjects(); });
    EXPECT_EQ(error, StoreError::unavailable("the default keyring is locked"));
    EXPECT_EQ(error.message(), "The keyring isn't available (the default keyring is locked).");
}

TEST_F(KeychainStoreStatus, AnItemWithoutItsValueCannotBeRead) {
    // Neither item has a value. For the project's marker that counts as empty bytes, while for a
    // secret it is an error.
    keychain->items.push_back({"orrindel.web", "__project__", "l", std::nullopt, {}});
    keychain->items.push_back({"orrindel.web", "TOKEN", "l", std::nullopt, {}});
    // The marker comes first in the list, yet the error names TOKEN: the marker's missing value
    // didn't stop the read.
    EXPECT_EQ(errorOf([&] { store->rawItems("orrindel.web"); }),
              StoreError::unavailable("the value of TOKEN couldn't be read"));
    EXPECT_EQ(store->rawItem("orrindel.web", "__project__")->value, Bytes{});
    // The reads of secrets treat the item as absent where the raw read above throws.
    EXPECT_EQ(store->secret("web", "TOKEN"), std::nullopt);
    EXPECT_TRUE(store->secrets("web").empty());
}

// The keyring found the item under its project and name but couldn't hand over its value: a read
// of the project's secrets leaves it out and tells of it by its project and name, as it tells of
// one whose attributes couldn't be read by what it knows.
TEST_F(KeychainStoreStatus, AnItemWhoseValueCantBeReadIsToldOfByItsName) {
    keychain->items.push_back({"orrindel.web", "__project__", "l", Bytes{}, {}});
    keychain->items.push_back({"orrindel.web", "TOKEN", "l", toBytes("t"), {}});
    KeychainItem valueUnread{"orrindel.web", "ODD", "l", std::nullopt, {}};
    valueUnread.path = "/odd";
    // With both flags set the notice gives valueUnreadable as its reason. With unreadable alone,
    // as in the next item, it gives attributesUnreadable.
    valueUnread.unreadable = valueUnread.valueUnreadable = true;
    // The account is empty because it isn't known, so the notice can name just the service and the
    // path.
    KeychainItem attributesUnread{"orrindel.web", "", std::nullopt, std::nullopt, {}};
    attributesUnread.path = "/unknown";
    attributesUnread.unreadable = true;
    keychain->items.push_back(valueUnread);
    keychain->items.push_back(attributesUnread);
    std::vector<UnreadableItem> told;
    store->setUnreadableNotice([&](const std::vector<UnreadableItem>& items) { told = items; });
    auto secrets = store->secrets("web");
    ASSERT_EQ(secrets.size(), 1u);
    EXPECT_EQ(secrets[0].name, "TOKEN");
    // The notice lists the items in the order in which the keychain returned them.
    EXPECT_EQ(told,
              (std::vector<UnreadableItem>{
                  {"/odd", {"orrindel.web", "ODD"}, UnreadableItem::Reason::valueUnreadable},
                  {"/unknown", {"orrindel.web", ""}, UnreadableItem::Reason::attributesUnreadable},
              }));
}

TEST_F(KeychainStoreStatus, AnAddRacedByAnotherWriterIsReported) {
    // The update finds nothing, then another writer adds the item before this add.
    keychain->addAnswers.push_back(KeychainStatus::duplicateItem());
    // The same duplicate answer becomes a different error for each kind of write: an existing
    // secret here, changed settings and an existing project below.
    EXPECT_EQ(errorOf([&] {
                  store->saveSecret({"shared", "TOKEN", toBytes("t"), {}});
              }),
              StoreError::secretExists("TOKEN"));
    keychain->addAnswers.push_back(KeychainStatus::duplicateItem());
    EXPECT_EQ(errorOf([&] { store->setProjectMetadata({.position = 1}, "shared"); }),
              StoreError::projectSettingsChanged("shared"));
    keychain->addAnswers.push_back(KeychainStatus::duplicateItem());
    EXPECT_EQ(errorOf([&] { store->createProject("web"); }), StoreError::projectExists("web"));
}

TEST_F(KeychainStoreStatus, UnexpectedNotFoundAndDuplicateAreFailures) {
    store->createProject("web");
    // Nothing of the project is left by the time the rename writes.
    keychain->updateAnswers.push_back(KeychainStatus::itemNotFound());
    // The project was there when the rename began, so "not found" from the update is reported as a
    // failure of the keyring.
    EXPECT_EQ(errorOf([&] { store->renameProject("web", "api"); }).kind(),
              StoreError::Case::unavailable);
    // The earlier answer has been used up, so this second rename gets the duplicate, which means
    // that the new name is taken.
    keychain->updateAnswers.push_back(KeychainStatus::duplicateItem());
    EXPECT_EQ(errorOf([&] { store->renameProject("web", "api"); }),
              StoreError::projectExists("api"));
}

TEST_F(KeychainStoreStatus, ReadOnlyDependsOnlyOnAGenericThatDoesNotDecode) {
    keychain->items.push_back({"orrindel.shared", "NONE", "l", toBytes("1"), std::nullopt});
    keychain->items.push_back({"orrindel.shared", "BAD", "l", toBytes("2"), toBytes("{")});
    // The details hold an added date of 5 and no modified date, while the keyring's own dates are
    // 9 and 10. The summary must therefore show 5 and 10.
    keychain->items.push_back({"orrindel.shared", "GOOD", "l", toBytes("3"),
                               toBytes(R"({"kind":"file","added":5})"), Date{9}.unixSeconds(),
                               Date{10}.unixSeconds()});
    auto summaries = store->listSecrets("shared");
    ASSERT_EQ(summaries.size(), 3u);
    // The summaries come sorted by name, BAD, GOOD, NONE, and not in the order of the items above.
    EXPECT_EQ(summaries[0].name, "BAD");
    EXPECT_TRUE(summaries[0].isReadOnly);
    EXPECT_EQ(summaries[1].name, "GOOD");
    EXPECT_FALSE(summaries[1].isReadOnly);
    EXPECT_EQ(summaries[1].added, Date{5});
    EXPECT_EQ(summaries[1].modified, Date{10});
    EXPECT_FALSE(summaries[2].isReadOnly);
    // Saving over no generic at all writes the record's own JSON.
    store->saveSecret({"shared", "NONE", toBytes("1"), {}});
    EXPECT_EQ(keychain->items[0].generic, toBytes(R"({"kind":"text"})"));
    // The save found NONE and updated it in place, so add was never called.
    EXPECT_EQ(keychain->adds, 0);
}

} // namespace
} // namespace orrindel
