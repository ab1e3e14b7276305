/*
 * Tests the keychain store against a real keyring service. Tests write through the fixture's store
 * and read back through the same store, as raw items, with secret-tool or through a second
 * keychain on the same scope, so that a wrong form in the keyring isn't hidden by reading it with
 * the code that wrote it. Two keychain subclasses delete items at chosen moments to play another
 * program that interferes. The later tests compare the listings that need one read with the slower
 * versions in the SecretStore base class, and check reads that are split into parts or ask for
 * dates alone.
 */
#include "tests/platform/ChildProcess.h"
#include "tests/platform/TestKeychain.h"

#include "core/platform/SecretServiceConnection.h"
#include "core/store/Project.h"
#include "core/store/StoreError.h"
#include "tests/support/StoreContract.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <thread>

namespace orrindel {
namespace {

using ::testing::HasSubstr;
using testing::runChild;
using testing::TestKeychainStore;
using testsupport::expectRefused;

// Gives each test a store and two helpers to look at its items from outside. The searches are
// narrowed by the store's access group, so they don't count items of other groups.
class KeychainStoreTest : public ::testing::Test {
  protected:
    std::unique_ptr<TestKeychainStore> store = std::make_unique<TestKeychainStore>();

    std::string group() const { return store->scope().accessGroup; }

    // What `secret-tool search --all` shows of this test's items with the given attributes.
    std::string secretToolSearch(const std::vector<std::string>& attributes) const {
        // The access group always leads the attributes. Without "--all" the tool would show a
        // single match, and the checks that count items would prove nothing.
        std::vector<std::string> args = {"secret-tool", "search", "--all", "accessGroup", group()};
        args.insert(args.end(), attributes.begin(), attributes.end());
        auto result = runChild(args, {}, 10000);
        EXPECT_FALSE(result.timedOut);
        return result.output;
    }

    // Keeps the lines that begin with the given text, in their order. Lines starting "label = "
    // count the items found, and those starting "[" name the keyring objects.
    static std::vector<std::string> lines(const std::string& text, const std::string& start) {
        std::vector<std::string> found;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with(start))
                found.push_back(line);
        return found;
    }
};

TEST_F(KeychainStoreTest, ValuesAreExactBytesWithTheirLabel) {
    store->createProject("web");
    Bytes value = {'s', '3', 0, 'c', 'r'};
    store->saveSecret({"web", "API_KEY", value, {}});
    EXPECT_EQ(store->secret("web", "API_KEY")->value, value);
    // A project exists through a marker item, which has an empty value and "{}" as its metadata.
    EXPECT_EQ(
        store->rawItem(store->service("web"), "__project__"),
        (RawItem{
            "orrindel-test.web", "__project__", "Orrindel web __project__", {}, toBytes("{}")}));

    auto shown = secretToolSearch({"service", "orrindel-test.web", "account", "API_KEY"});
    EXPECT_THAT(lines(shown, "label = "), ::testing::ElementsAre("label = Orrindel web API_KEY"));
    // The length is given because a string built from the literal alone would end at the zero
    // byte. "secret = " has 9 characters, the value 5 and the line end 1, which makes 15.
    EXPECT_THAT(shown, HasSubstr(std::string("secret = s3\0cr\n", 15)));
    EXPECT_THAT(shown, HasSubstr("schema = orrindel.Item"));
    EXPECT_THAT(shown, HasSubstr("attribute.synchronizable = false"));
}

TEST_F(KeychainStoreTest, MetadataIsMergedOverTheStoredJson) {
    const auto service = store->service("web");
    store->createProject("web");
    // Added raw, since "future" is a key that SecretMetadata doesn't hold. It stands for details
    // written by a program that knows more.
    store->addRawItem(
        {service, "API_KEY", std::nullopt, toBytes("v"), toBytes(R"({"kind":"text","future":1})")});

    // The note is added and the unknown key survives. The keys of the merged JSON come out in
    // alphabetical order.
    store->saveSecret({"web", "API_KEY", toBytes("v2"), SecretMetadata{.note = "n"}});
    EXPECT_EQ(store->rawItem(service, "API_KEY")->generic,
              toBytes(R"({"future":1,"kind":"text","note":"n"})"));

    // This metadata has no note, so the stored note is removed, whereas the unknown key stays. A
    // known field left unset is therefore cleared and not kept.
    store->updateMetadata("web", "API_KEY", SecretMetadata{.kind = SecretKind::file});
    EXPECT_EQ(store->rawItem(service, "API_KEY")->generic,
              toBytes(R"({"future":1,"kind":"file"})"));

    store->updateRawItem({service, "__project__", std::nullopt, {}, toBytes(R"({"later":[1]})")});
    // Project settings follow the same rule on the marker item. The position is written as a
    // floating-point number, hence 2.0.
    store->setProjectMetadata(ProjectMetadata{.position = 2}, "web");
    EXPECT_EQ(store->rawItem(service, "__project__")->generic,
              toBytes(R"({"later":[1],"position":2.0})"));
}

TEST_F(KeychainStoreTest, UnreadableMetadataMakesASecretReadOnly) {
    const auto service = store->service("web");
    store->createProject("web");
    store->addSecret({"web", "OTHER", toBytes("o"), {}});
    // Goes in as a raw item, because a save through the store would write metadata that can be
    // decoded.
    RawItem broken{service, "API_KEY", "Orrindel web API_KEY", toBytes("v"), toBytes("not json")};
    store->addRawItem(broken);

    auto summaries = store->listSecrets("web");
    ASSERT_EQ(summaries.size(), 2u);
    // Sorted by name, API_KEY comes first and OTHER second. The broken metadata affects its own
    // secret and not its neighbour.
    EXPECT_TRUE(summaries[0].isReadOnly);
    EXPECT_EQ(summaries[0].metadata, SecretMetadata{});
    EXPECT_FALSE(summaries[1].isReadOnly);
    // Reading still works and gives the exact value, with default metadata in place of what
    // couldn't be decoded.
    EXPECT_EQ(store->secret("web", "API_KEY"),
              (Secret{"web", "API_KEY", toBytes("v"), SecretMetadata{}}));

    // Saving, deleting, changing the metadata and moving are all refused with this one error, as
    // each would lose the details that couldn't be read.
    const auto refused = StoreError::unreadableMetadata("API_KEY");
    expectRefused(
        *store,
        [&] {
            store->saveSecret({"web", "API_KEY", toBytes("x"), {}});
        },
        refused);
    expectRefused(
        *store, [&] { store->deleteSecret("web", "API_KEY"); }, refused);
    expectRefused(
        *store, [&] { store->updateMetadata("web", "API_KEY", {}); }, refused);
    expectRefused(
        *store, [&] { store->moveSecret("web", "API_KEY", "shared", "KEY"); }, refused);
    // After the four refusals the stored item still has its value, label and broken metadata byte
    // for byte.
    EXPECT_EQ(store->rawItem(service, "API_KEY"), broken);

    // The marker item can be broken in the same way. Its settings then read as defaults, and
    // writing them is refused with an error that names the project.
    store->updateRawItem({service, "__project__", std::nullopt, {}, toBytes("[")});
    EXPECT_EQ(store->projectMetadata("web"), ProjectMetadata{});
    expectRefused(
        *store, [&] { store->setProjectMetadata({.position = 1}, "web"); },
        StoreError::unreadableMetadata("web"));
}

TEST_F(KeychainStoreTest, AddingTheSameRawItemTwiceKeepsOneItem) {
    RawItem item{store->trashService(), "one", std::nullopt, toBytes("v"), toBytes("{}")};
    store->addRawItem(item);
    // The keyring is looked at twice after this, through the store and with secret-tool, so a
    // second item that the store merely failed to show would be noticed.
    EXPECT_THROW(store->addRawItem(item), StoreError);
    EXPECT_EQ(store->rawItems(store->trashService()).size(), 1u);
    auto shown = secretToolSearch({"service", "orrindel-test-trash", "account", "one"});
    EXPECT_EQ(lines(shown, "label = ").size(), 1u) << shown;
}

TEST_F(KeychainStoreTest, MovingChangesTheItemInPlace) {
    store->createProject("web");
    store->createProject("api");
    store->saveSecret({"web", "TOKEN", toBytes("t"), {}});
    auto before = store->listSecrets("web").at(0);
    // The lines starting with "[" identify the keyring object and are compared after the move.
    auto pathsBefore = lines(secretToolSearch({"account", "TOKEN"}), "[");

    store->moveSecret("web", "TOKEN", "api", "API_TOKEN");

    auto after = store->listSecrets("api").at(0);
    EXPECT_EQ(after.name, "API_TOKEN");
    EXPECT_EQ(after.added, before.added);
    // Makes sure that the comparison above wasn't between two missing dates.
    EXPECT_TRUE(after.added);
    // The same keyring object, not a copy: its creation date is the original one.
    EXPECT_EQ(lines(secretToolSearch({"account", "API_TOKEN"}), "["), pathsBefore);
    // Moving a secret rewrites its label for the new project and name.
    EXPECT_EQ(store->rawItem(store->service("api"), "API_TOKEN")->label, "Orrindel api API_TOKEN");

    // Renaming a project doesn't rewrite the labels of its secrets: the label still says "api"
    // though the item now belongs to "backend".
    store->renameProject("api", "backend");
    EXPECT_EQ(store->rawItem(store->service("backend"), "API_TOKEN")->label,
              "Orrindel api API_TOKEN");
    EXPECT_EQ(store->secret("backend", "API_TOKEN")->value, toBytes("t"));
}

TEST_F(KeychainStoreTest, GenericBytesThatAreNotUtf8RoundTrip) {
    // The byte 0xff never occurs in UTF-8, and 0xc3 at the end starts a sequence that isn't
    // finished. Keyring attributes are text, so such bytes are kept in base64 under an attribute
    // of another name, which the search below shows.
    RawItem item{store->trashService(), "entry", "Deleted", toBytes("value"),
                 Bytes{0xff, 0x00, 'a', 0xc3}};
    store->addRawItem(item);
    EXPECT_EQ(store->rawItem(item.service, "entry"), item);
    EXPECT_THAT(secretToolSearch({"account", "entry"}), HasSubstr("attribute.generic-base64 = "));

    // Empty generic bytes must come back as present and empty, which differs from an item that has
    // none.
    RawItem text{store->trashService(), "text", "Deleted", toBytes("value"), toBytes("")};
    store->addRawItem(text);
    EXPECT_EQ(store->rawItem(text.service, "text"), text);
}

// KeePassXC keeps an attribute that a change leaves out, so a text generic attribute can't become
// bytes that are not UTF-8 in place there: the change is refused and undone, never half-stored.
TEST_F(KeychainStoreTest, AGenericThatBecomesBytesIsStoredOrRefusedWhole) {
    RawItem item{store->trashService(), "entry", "Deleted", toBytes("value"), toBytes("{}")};
    store->addRawItem(item);
    // Changes the value along with the metadata, so that a change applied in part can be told from
    // either whole state.
    RawItem changed = item;
    changed.generic = Bytes{0xff, 0x00, 'a', 0xc3};
    changed.value = toBytes("new value");
    // Both outcomes are accepted, depending on the keyring in use: the whole change, or an error
    // with the first item intact. A new value beside the old metadata fails in either branch.
    try {
        store->updateRawItem(changed);
        EXPECT_EQ(store->rawItem(item.service, "entry"), changed);
    } catch (const StoreError& error) {
        EXPECT_THAT(error.message(), HasSubstr("can't remove an attribute from an item"));
        EXPECT_THAT(error.message(), HasSubstr("nothing was changed"));
        EXPECT_EQ(store->rawItem(item.service, "entry"), item);
    }
}

TEST_F(KeychainStoreTest, NamesTheKeyringCannotHoldMatchNothing) {
    store->addRawItem({store->trashService(), "entry", std::nullopt, toBytes("v"), {}});
    // Up to its zero byte this name equals the trash service. If it were cut there, as a C string
    // is, the reads and the delete below would hit the real "entry".
    const std::string cut = store->trashService() + std::string(1, '\0') + "x";
    EXPECT_EQ(store->rawItem(cut, "entry"), std::nullopt);
    // These two bytes aren't UTF-8 either, and a search for them finds nothing instead of failing.
    EXPECT_TRUE(store->rawItems("\xff\xfe").empty());
    EXPECT_THROW(store->deleteRawItem(cut, "entry"), StoreError);
    // Yields the error thrown by the add. If nothing is thrown it yields one of another kind, so
    // the check of the kind below fails.
    auto error = [&] {
        try {
            store->addRawItem({cut, "entry", std::nullopt, toBytes("v"), {}});
        } catch (const StoreError& e) {
            return e;
        }
        return StoreError::sharedIsProtected();
    }();
    EXPECT_EQ(error.kind(), StoreError::Case::unavailable);
    EXPECT_THAT(error.message(), HasSubstr("UTF-8"));
    // The refused add and delete left the one real item alone.
    EXPECT_EQ(store->accounts(store->trashService()), std::vector<std::string>{"entry"});
}

TEST_F(KeychainStoreTest, ItemsOfAnotherScopeAreInvisible) {
    // Differs from the fixture's scope in the synchronizable flag alone; the access group is the
    // same.
    KeychainScope synced = store->scope();
    synced.synchronizable = true;
    KeychainStore other(testing::keychainFor(synced), "orrindel-test.", true);
    other.createProject("elsewhere");
    // Here the access group differs instead, so each half of the scope is tested by itself.
    KeychainScope group = store->scope();
    group.accessGroup += "-other";
    KeychainStore third(testing::keychainFor(group), "orrindel-test.", false);
    third.createProject("apart");

    EXPECT_EQ(store->listProjects(), std::vector<std::string>{"shared"});
    // The name is taken in the other scope, but this store must not see that as an existing
    // project.
    EXPECT_NO_THROW(store->createProject("elsewhere"));
    // These markers lie outside the fixture store's scope, so they are removed through the stores
    // that made them.
    other.deleteRawItem(other.service("elsewhere"), "__project__");
    third.deleteRawItem(third.service("apart"), "__project__");
}

TEST_F(KeychainStoreTest, BeforeUpsertAddRunsOnlyWhenTheSaveAdds) {
    int runs = 0;
    // The hook runs between an update that found nothing and the add that follows, the moment at
    // which another writer could step in.
    store->setBeforeUpsertAdd([&] { ++runs; });
    store->saveSecret({"shared", "A", toBytes("1"), {}});
    EXPECT_EQ(runs, 1);
    store->saveSecret({"shared", "A", toBytes("2"), {}});
    EXPECT_EQ(runs, 1);
    // "shared" is listed without having a marker item, so its first settings have to add one. The
    // second call below finds that marker and updates it.
    store->setProjectMetadata({.position = 1}, "shared");
    EXPECT_EQ(runs, 2);
    store->setProjectMetadata({.position = 2}, "shared");
    EXPECT_EQ(runs, 2);
    auto item = store->rawItem(store->service("shared"), "A");
    EXPECT_EQ(item->value, toBytes("2"));
    EXPECT_EQ(item->label, "Orrindel shared A");
}

TEST_F(KeychainStoreTest, ConcurrentAddsOfOneItemLeaveOneItem) {
    constexpr int writers = 6;
    std::atomic<int> added{0}, duplicates{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i)
        threads.emplace_back([&, i] {
            // Each writer its own keychain, so only the lock file keeps them apart.
            auto keychain = testing::keychainFor(store->scope());
            // Any status besides success and duplicate is counted in neither total, so it makes
            // the checks below fail.
            auto status = keychain->add(
                {store->trashService(), "same", "l", toBytes(std::to_string(i)), std::nullopt});
            if (status.ok())
                ++added;
            else if (status.code == KeychainStatus::Code::duplicateItem)
                ++duplicates;
        });
    for (auto& t : threads)
        t.join();
    // Of six writers one must win, and the other five must be told of the duplicate instead of
    // adding a second item.
    EXPECT_EQ(added, 1);
    EXPECT_EQ(duplicates, writers - 1);
    EXPECT_EQ(store->accounts(store->trashService()), std::vector<std::string>{"same"});
}

// Deletes the item as another program would, on a connection of its own that the keyring has
// admitted (a bare first call could be refused as from an unknown client).
void deleteFromAnotherConnection(const std::string& path) {
    // A failed ASSERT leaves this function and not the test that led to it, though the test is
    // still marked as failed.
    auto other = SecretServiceConnection::open();
    ASSERT_TRUE(other.status.ok()) << other.status.text;
    auto reply = other.value->call({path, "org.freedesktop.Secret.Item", "Delete", {}, "o"});
    ASSERT_TRUE(reply.status.ok()) << reply.status.text;
    // KeePassXC deletes once the prompt it answers with is completed.
    const char* prompt = nullptr;
    // The path read here points into the reply message, so reply must stay alive until the prompt
    // is completed.
    ASSERT_GE(sd_bus_message_read(reply.value.get(), "o", &prompt), 0);
    auto completed = other.value->completePrompt(prompt, {.allowed = true});
    ASSERT_TRUE(completed.ok()) << completed.text;
}

// Deletes the second item of an update just before it is changed, as another program might.
class FailingHalfWay : public SecretServiceKeychain {
  public:
    using SecretServiceKeychain::SecretServiceKeychain;

  protected:
    void beforeItemChange(const std::string& path, std::size_t index) override {
        // The index counts from 0. The first item has therefore been changed already when the
        // second one vanishes, which leaves something to undo.
        if (index != 1)
            return;
        deleteFromAnotherConnection(path);
    }
};

TEST_F(KeychainStoreTest, ARenameThatFailsHalfWayIsUndone) {
    store->createProject("app");
    store->addSecret({"app", "A", toBytes("a"), {}});
    store->addSecret({"app", "B", toBytes("b"), {}});
    // Works on the fixture's scope, so it renames the project made above, and the fixture's own
    // store can then look at the outcome.
    KeychainStore failing(std::make_unique<FailingHalfWay>(
                              store->scope(),
                              runtimeFolder(testing::processEnvironment()) / "keyring.lock",
                              DBusWait{}, KeychainPrompts{.allowed = true}),
                          "orrindel-test.", false);
    try {
        failing.renameProject("app", "next");
        ADD_FAILURE() << "the rename succeeded";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Case::unavailable);
        // The message promises that the change was undone; the checks after it look at the keyring
        // to confirm that.
        EXPECT_THAT(error.message(), HasSubstr("nothing was changed"));
    }
    EXPECT_EQ(store->listProjects(), (std::vector<std::string>{"shared", "app"}));
    // The item that had already been renamed must be back under its old name.
    EXPECT_EQ(store->rawItems(store->service("next")).size(), 0u);
    // Two of the three items are left, both still in the old project.
    EXPECT_EQ(store->rawItems(store->service("app")).size(), 2u);
}

// Deletes the first item found by each of the first `times` searches, as another program might
// between a search and what follows it.
class DeletingAfterSearch : public SecretServiceKeychain {
  public:
    DeletingAfterSearch(const KeychainScope& scope, int times)
        : SecretServiceKeychain(scope,
                                runtimeFolder(testing::processEnvironment()) / "keyring.lock",
                                DBusWait{}, KeychainPrompts{.allowed = true}),
          times_(times) {}

  protected:
    void afterSearch(const std::vector<std::string>& paths) override {
        // An empty search doesn't use up a turn, since the first test ends the condition before
        // times_ is lowered. With times 2, the first two searches that find something each lose an
        // item, and the third sees 0 and returns.
        if (paths.empty() || times_-- <= 0)
            return;
        deleteFromAnotherConnection(paths.front());
    }

  private:
    // Searches left that still lose an item; it goes on falling below zero afterwards.
    int times_;
};

TEST_F(KeychainStoreTest, ItemsDeletedWhileBeingReadAreLeftOut) {
    const auto service = store->trashService();
    std::vector<RawItem> added;
    for (std::string account : {"A", "B", "C"}) {
        added.push_back({service, account, "l", toBytes(account), toBytes("{}")});
        store->addRawItem(added.back());
    }
    // Two deletions are enough for the two reads below: rawItems finds three items and loses one,
    // then accounts finds two and loses one.
    KeychainStore reading(std::make_unique<DeletingAfterSearch>(store->scope(), 2),
                          "orrindel-test.", false);

    auto items = reading.rawItems(service);
    ASSERT_EQ(items.size(), 2u);
    // Which item goes first depends on the order of the search, so the test accepts whichever two
    // are left, provided that each is complete.
    for (const auto& item : items)
        EXPECT_THAT(added, ::testing::Contains(item));
    EXPECT_EQ(reading.accounts(service).size(), 1u);
    EXPECT_EQ(store->accounts(service).size(), 1u);
}

TEST_F(KeychainStoreTest, AnItemDeletedBeforeItsDeleteIsNotFound) {
    const auto service = store->trashService();
    store->addRawItem({service, "A", std::nullopt, toBytes("a"), std::nullopt});
    // The delete finds the item by a search, and the item is gone before the delete itself is
    // sent. That must be reported as a secret not found and not as a failing keyring.
    KeychainStore deleting(std::make_unique<DeletingAfterSearch>(store->scope(), 1),
                           "orrindel-test.", false);
    try {
        deleting.deleteRawItem(service, "A");
        ADD_FAILURE() << "the delete succeeded";
    } catch (const StoreError& error) {
        EXPECT_EQ(error, StoreError::secretNotFound("A")) << error.message();
    }
}

// One setting of the namespace variable and the store that it must select.
struct NamespaceCase {
    // Without a value the variable isn't set at all, which is a different case from setting it to
    // an empty text.
    std::optional<std::string> value;
    std::string prefix;
    bool synchronizable;
};

class KeychainNamespace : public ::testing::TestWithParam<NamespaceCase> {};

TEST_P(KeychainNamespace, OnlyTheExactWordTestSelectsTheTestNamespace) {
    // The runtime folder doesn't exist, so making the store and asking for its names must work
    // without one.
    std::map<std::string, std::string> environment = {{"XDG_RUNTIME_DIR", "/nonexistent"}};
    if (GetParam().value)
        environment["ORRINDEL_NAMESPACE"] = *GetParam().value;
    auto store = KeychainStore::make(environment);
    EXPECT_EQ(store->prefix(), GetParam().prefix);
    EXPECT_EQ(store->synchronizable(), GetParam().synchronizable);
    EXPECT_EQ(store->service("web"), GetParam().prefix + "web");
    // Project services keep the dot that ends the prefix, while the two special services drop it:
    // "orrindel-test." gives "orrindel-test.web" but "orrindel-test-trash". A project name can't
    // collide with them, as it follows the dot.
    auto stem = GetParam().prefix.substr(0, GetParam().prefix.size() - 1);
    EXPECT_EQ(store->trashService(), stem + "-trash");
    EXPECT_EQ(store->backupKeyService(), stem + "-backup-key");
}

// Another case, a space on either side and an empty text all select the normal namespace. A loose
// comparison would send a near miss to the test items.
INSTANTIATE_TEST_SUITE_P(Cases, KeychainNamespace,
                         ::testing::Values(NamespaceCase{"test", "orrindel-test.", false},
                                           NamespaceCase{std::nullopt, "orrindel.", true},
                                           NamespaceCase{"Test", "orrindel.", true},
                                           NamespaceCase{" test", "orrindel.", true},
                                           NamespaceCase{"test ", "orrindel.", true},
                                           NamespaceCase{"", "orrindel.", true}));

TEST_F(KeychainStoreTest, OneReadListingsMatchEachProjectsSettingsAndListing) {
    store->createProject("web");
    store->createProject("empty");
    // Settings and a sort order are stored so that the comparisons below cover more than default
    // metadata.
    store->setProjectMetadata({.position = 2000, .sort = SecretSort{SecretSort::Key::added, false}},
                              "web");
    store->addSecret(
        {"web", "B", toBytes("b"), {.note = "second", .tags = std::vector<std::string>{"deploy"}}});
    store->addSecret({"web", "A", toBytes("a"), {}});
    store->addSecret({"shared", "S", toBytes("s"), {}});
    store->addRawItem({store->service("web"), "C", "l", toBytes("c"), toBytes("not json")});

    auto projects = store->projectsWithMetadata();
    // Naming the base class calls its version directly and not the override, so two separate ways
    // of reading are compared.
    EXPECT_EQ(projects, store->SecretStore::projectsWithMetadata());
    ASSERT_EQ(projects.size(), 3u);
    EXPECT_EQ(projects[2].first, "web");
    EXPECT_EQ(projects[2].second.position, 2000);

    // The projects asked for include an empty one, which must get an entry with no summaries in
    // both versions.
    std::vector<std::string> names = {"shared", "empty", "web"};
    auto summaries = store->secretSummaries(names);
    EXPECT_EQ(summaries, store->SecretStore::secretSummaries(names));
    ASSERT_EQ(summaries["web"].size(), 3u);
    // C was added with metadata that doesn't decode and is the one secret that may be read-only.
    for (const auto& summary : summaries["web"])
        EXPECT_EQ(summary.isReadOnly, summary.name == "C") << summary.name;

    StoreContents contents = store->contents();
    EXPECT_EQ(contents, store->SecretStore::contents()) << "one walk reads what the two give";
    EXPECT_EQ(contents.projects, projects);
    EXPECT_EQ(contents.summaries, summaries);

    // One unknown name makes the whole request fail, although the three others exist.
    names.push_back("gone");
    expectRefused(
        *store, [&] { store->secretSummaries(names); }, StoreError::projectNotFound("gone"));
}

} // namespace
} // namespace orrindel

namespace orrindel {
namespace {

// The listing's one read counts what a listing of each project would count: the marker is not
// a secret, an empty project and "shared" are listed, and unreadable metadata still counts.
TEST_F(KeychainStoreTest, ProjectCountsInOneReadMatchEachProjectsListing) {
    store->createProject("web");
    store->createProject("empty");
    store->addSecret({"web", "A", toBytes("a"), {}});
    store->addSecret({"web", "B", toBytes("b"), {}});
    store->addSecret({"shared", "S", toBytes("s"), {}});
    store->addRawItem({store->service("web"), "C", "l", toBytes("c"), toBytes("not json")});

    auto counts = store->projectSecretCounts();
    EXPECT_EQ(counts, store->SecretStore::projectSecretCounts());
    // A, B and the unreadable C make 3 for "web", whose marker isn't counted. The empty project is
    // listed with 0 and not left out.
    EXPECT_EQ(counts, (std::vector<std::pair<std::string, std::size_t>>{
                          {"shared", 1}, {"empty", 0}, {"web", 3}}));
}

} // namespace
} // namespace orrindel

namespace orrindel {
namespace {

// With room for only a few items at a time, a read sends its calls in many turns and asks for
// the values in parts: every item still comes back once, with its own value and metadata.
TEST_F(KeychainStoreTest, AReadInManyTurnsReturnsEveryItemWithItsOwnValue) {
    store->createProject("web");
    std::vector<Secret> added;
    // With the project's marker the eleven secrets make 12 items, more than the largest limit
    // tried below.
    for (int i = 0; i < 11; ++i) {
        Secret secret{"web", "KEY_" + std::to_string(i), toBytes("value " + std::to_string(i)), {}};
        // The extra byte, from 0 to 10, makes the values binary and puts a zero byte at the end of
        // the first.
        secret.value.push_back(static_cast<std::uint8_t>(i));
        secret.metadata.note = "note " + std::to_string(i);
        store->addSecret(secret);
        added.push_back(secret);
    }
    for (std::size_t itemsInFlight : {1u, 2u, 5u}) {
        KeychainStore reading(std::make_unique<SecretServiceKeychain>(
                                  store->scope(),
                                  runtimeFolder(testing::processEnvironment()) / "keyring.lock",
                                  DBusWait{.itemsInFlight = itemsInFlight}),
                              "orrindel-test.", false);
        auto secrets = reading.secrets("web");
        // With the number equal and each name found below, no secret can be missing or come back
        // twice.
        ASSERT_EQ(secrets.size(), added.size()) << itemsInFlight;
        for (const auto& secret : added) {
            // Looked up by name, since the order of the answers isn't part of what is tested.
            auto found = std::find_if(secrets.begin(), secrets.end(),
                                      [&](const Secret& s) { return s.name == secret.name; });
            ASSERT_NE(found, secrets.end()) << secret.name;
            EXPECT_EQ(found->value, secret.value) << secret.name;
            EXPECT_EQ(found->metadata.note, secret.metadata.note) << secret.name;
        }
    }
}

} // namespace
} // namespace orrindel

namespace orrindel {
namespace {

// A summary's dates are its details' own where they hold them, else the keyring's: the listings
// ask the keyring only for the dates they lack, and must give what a read of every date gives.
TEST_F(KeychainStoreTest, SummaryDatesComeFromTheDetailsElseFromTheKeyring) {
    // Both dates lie far in the past, so they can't be mistaken for the dates the keyring gives an
    // item created during the test.
    const Date added = Date::fromUnix(1600000000), modified = Date::fromUnix(1650000000);
    store->createProject("web");
    const std::vector<std::pair<std::string, SecretMetadata>> cases = {
        {"NO_DATES", {.note = "n"}},
        {"ADDED_ONLY", {.added = added}},
        {"MODIFIED_ONLY", {.modified = modified}},
        {"BOTH_DATES", {.added = added, .modified = modified}},
    };
    for (const auto& [name, metadata] : cases)
        store->addSecret({"web", name, toBytes("v"), metadata});
    store->addRawItem({store->service("web"), "UNREADABLE", "l", toBytes("v"), toBytes("[")});

    // The expected summaries are built from a keychain read that asks for the full details,
    // without the store's shortcut of asking for some dates.
    std::vector<SecretSummary> expected;
    auto items = testing::keychainFor(store->scope())
                     ->copyAll({store->service("web"), std::nullopt}, {.details = true});
    ASSERT_TRUE(items.status.ok()) << items.status.text;
    for (const auto& item : items.value) {
        // The marker belongs to the project and is no secret.
        if (item.account == Project::markerAccount)
            continue;
        ASSERT_TRUE(item.created && item.modified) << item.account;
        // No result means that the metadata couldn't be decoded. The summary is then made from
        // default metadata and marked read-only, which is what the last argument of make says.
        auto metadata = decodeSecretMetadata(*item.generic);
        expected.push_back(SecretSummary::make(
            "web", item.account, metadata.value_or(SecretMetadata{}), Date::fromUnix(*item.created),
            Date::fromUnix(*item.modified), !metadata));
    }
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    // Sorted by name the five are ADDED_ONLY, BOTH_DATES, MODIFIED_ONLY, NO_DATES and UNREADABLE,
    // which gives the indexes used below.
    ASSERT_EQ(expected.size(), 5u);
    EXPECT_EQ(expected[0].added, added); // ADDED_ONLY
    // The details of ADDED_ONLY hold no modified date, so this one can only have come from the
    // keyring.
    EXPECT_NE(expected[0].modified, std::nullopt);
    EXPECT_EQ(expected[2].modified, modified); // MODIFIED_ONLY
    EXPECT_TRUE(expected[4].isReadOnly);       // UNREADABLE

    // Sorts a copy by name, so that the listings are compared by content and not by order.
    auto byName = [](std::vector<SecretSummary> summaries) {
        std::sort(summaries.begin(), summaries.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        return summaries;
    };
    EXPECT_EQ(byName(store->listSecrets("web")), expected);
    EXPECT_EQ(byName(store->secretSummaries({"shared", "web"})["web"]), expected);
    EXPECT_EQ(byName(store->contents().summaries["web"]), expected);
}

// An item deleted by another program after its attributes were read, before its dates were, is
// left out of the read; the others keep their dates.
TEST_F(KeychainStoreTest, AnItemDeletedBeforeItsDatesAreReadIsLeftOut) {
    store->createProject("web");
    for (std::string name : {"A", "B", "C"})
        store->addSecret({"web", name, toBytes("v"), {}});
    const auto service = store->service("web");

    auto reader = testing::keychainFor(store->scope());
    // The dates callback sees an item once its attributes are known and says which dates to fetch.
    // Deleting B from inside it hits exactly the gap between the two reads.
    auto items = reader->copyAll(
        {service, std::nullopt}, {.dates = [&](const KeychainItem& item) {
            if (item.account == "B") {
                EXPECT_TRUE(testing::keychainFor(store->scope())->remove({service, "B"}).ok());
            }
            // Asks for both dates of B as well, so the read goes on to ask the keyring about an
            // item that no longer exists.
            return KeychainDates{.created = true, .modified = true};
        }});
    ASSERT_TRUE(items.status.ok()) << items.status.text;
    std::vector<std::string> accounts;
    for (const auto& item : items.value) {
        accounts.push_back(item.account);
        EXPECT_TRUE(item.created && item.modified) << item.account;
        EXPECT_FALSE(item.label) << "only the dates were asked for";
    }
    // The marker is among the results because this reads the keychain directly; leaving it out is
    // the work of the store.
    EXPECT_THAT(accounts, ::testing::UnorderedElementsAre(Project::markerAccount, "A", "C"));
}

} // namespace
} // namespace orrindel
