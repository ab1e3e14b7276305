// The store contract, continued: moving secrets, project settings, and the raw view of services.
#include "tests/support/StoreContract.h"
#include "tests/support/StoreContractHelpers.h"

namespace orrindel::testsupport {

// The value means nothing. storeContractAnchor calls this so that the linker keeps this object
// file, and with it the tests that register themselves below.
int storeContractMovesAnchor() {
    return 0;
}

} // namespace orrindel::testsupport

namespace {

// ---- Moving

TEST_P(StoreContract, MoveSecretChecksTargetNameThenTargetProjectThenSource) {
    store->createProject("p");
    store->saveSecret(textSecret("p", "A", "a"));
    store->saveSecret(textSecret("p", "B", "b"));
    // Everything is wrong in this first move: the target name, both projects and the source. Each
    // later case corrects what was reported before, so the sequence of errors pins down the order
    // of the checks.
    expectRefused(
        *store, [&] { store->moveSecret("nope", "X", "nope", "bad name"); },
        StoreError::invalidName("bad name"));
    expectRefused(
        *store, [&] { store->moveSecret("p", "X", "nope", "Y"); },
        StoreError::projectNotFound("nope"));
    expectRefused(
        *store, [&] { store->moveSecret("p", "X", "shared", "Y"); },
        StoreError::secretNotFound("X"));
    // Source and target both exist here, so the occupied target is the only thing left to refuse.
    // Moving never overwrites.
    expectRefused(
        *store, [&] { store->moveSecret("p", "A", "p", "B"); }, StoreError::secretExists("B"));
}

TEST_P(StoreContract, MoveSecretToItsOwnPlaceChangesNothing) {
    store->createProject("p");
    store->saveSecret(textSecret("p", "A", "a"));
    auto before = snapshot(*store);
    // The target is occupied, but by the secret itself, so this must not end in secretExists as a
    // move onto another secret does. Nor may it delete the source after writing the target, which
    // would lose the secret.
    store->moveSecret("p", "A", "p", "A");
    EXPECT_EQ(snapshot(*store), before);
}

TEST_P(StoreContract, MoveSecretKeepsValueAndMetadata) {
    store->createProject("from");
    store->createProject("to");
    SecretMetadata meta{.kind = SecretKind::file, .filename = "f", .byteCount = 2, .note = "n"};
    store->saveSecret(Secret{"from", "A", toBytes("xy"), meta});
    store->saveSecret(textSecret("from", "STAY", "s"));

    // Project and name change in one step. The moves after it change only the name, then only the
    // project, so each part is also tried by itself.
    store->moveSecret("from", "A", "to", "B");
    EXPECT_EQ(store->secret("from", "A"), std::nullopt);
    EXPECT_EQ(store->secret("to", "B"), (Secret{"to", "B", toBytes("xy"), meta}));

    store->moveSecret("to", "B", "to", "C");
    EXPECT_EQ(store->secret("to", "C"), (Secret{"to", "C", toBytes("xy"), meta}));
    // The listing shows that the rename left no copy behind under B.
    EXPECT_THAT(namesOf(store->listSecrets("to")), ElementsAre("C"));

    // The target shared was never created by the test and has no marker, but it always counts as
    // an existing project.
    store->moveSecret("to", "C", "shared", "C");
    EXPECT_EQ(store->secret("shared", "C"), (Secret{"shared", "C", toBytes("xy"), meta}));
}

// ---- Project settings

TEST_P(StoreContract, ProjectSettingsRoundTripAndGiveSharedAMarker) {
    // Storing settings writes a marker, and a marker makes a project, so without this refusal a
    // mistyped name would create one.
    expectRefused(
        *store,
        [&] {
            store->setProjectMetadata({1.0, {}}, "nope");
        },
        StoreError::projectNotFound("nope"));

    store->saveSecret(textSecret("shared", "A", "a"));
    store->saveSecret(textSecret("shared", "Z", "z"));
    ProjectMetadata settings{2000.0, SecretSort{SecretSort::Key::manual, true}};
    // shared starts without a marker, so this call has to add the item, where for a created
    // project it replaces the settings of one that is there.
    store->setProjectMetadata(settings, "shared");
    EXPECT_EQ(store->projectMetadata("shared"), settings);

    auto items = store->rawItems(store->service("shared"));
    // The assertion must be fatal: items[2] below exists only if these three accounts came back,
    // and it is the marker only in this order.
    ASSERT_THAT(accountsOf(items), ElementsAre("A", "Z", marker));
    EXPECT_EQ(decodeProjectMetadata(*items[2].generic), settings);
    // The comparison works on parsed JSON, so key order and spacing don't matter, and 2000 equals
    // a stored 2000.0.
    EXPECT_EQ(
        genericJson(items[2]),
        nlohmann::json::parse(R"({"position":2000,"sort":{"key":"manual","ascending":true}})"));

    // Deleting the marker drops only the settings: shared goes back to defaults, stays listed and
    // keeps its secrets.
    store->deleteRawItem(store->service("shared"), marker);
    EXPECT_EQ(store->projectMetadata("shared"), ProjectMetadata{});
    EXPECT_THAT(store->listProjects(), ElementsAre("shared"));
    EXPECT_THAT(accountsOf(store->rawItems(store->service("shared"))), ElementsAre("A", "Z"));
}

TEST_P(StoreContract, SetProjectMetadataReplacesEarlierSettings) {
    store->createProject("p");
    store->setProjectMetadata({1.0, SecretSort{SecretSort::Key::added, false}}, "p");
    // The missing position must clear the earlier 1.0. In setProjectMetadata an absent field means
    // no value, whereas a raw update without a generic attribute keeps what is stored.
    store->setProjectMetadata({std::nullopt, SecretSort::standard()}, "p");
    EXPECT_EQ(store->projectMetadata("p"), (ProjectMetadata{std::nullopt, SecretSort::standard()}));
}

// ---- The raw view of project services

TEST_P(StoreContract, RawItemsAreSortedByAccountWithTheMarkerAfterCapitals) {
    store->createProject("p");
    SecretMetadata meta{.note = "b", .tags = std::vector<std::string>{"t"}};
    // B is saved before A, so the order checked below can't come from the order of insertion.
    store->saveSecret(Secret{"p", "B", toBytes("bee"), meta});
    store->saveSecret(textSecret("p", "A", "ay"));
    const auto service = store->service("p");

    auto items = store->rawItems(service);
    ASSERT_THAT(accountsOf(items), ElementsAre("A", "B", marker));
    EXPECT_EQ(store->accounts(service), accountsOf(items));
    EXPECT_EQ(items[1].service, service);
    EXPECT_EQ(items[1].value, toBytes("bee"));
    ASSERT_TRUE(items[1].generic);
    EXPECT_EQ(decodeSecretMetadata(*items[1].generic), meta);
    // A was saved with default metadata, and the store must still write a generic attribute for it
    // that decodes to those defaults.
    EXPECT_EQ(decodeSecretMetadata(*items[0].generic), SecretMetadata{});

    // The attributes must come in the same order as the items, because the loop pairs them by
    // index. The size check is fatal to keep that index within both lists.
    auto attributes = store->rawAttributes(service);
    ASSERT_EQ(attributes.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(attributes[i], RawAttributes::of(items[i]));
    for (const auto& item : items)
        EXPECT_EQ(store->rawItem(service, item.account), item);

    // The raw view answers for a service that holds nothing with an empty list, where listSecrets
    // would throw projectNotFound.
    EXPECT_THAT(store->rawItems(store->service("nope")), IsEmpty());
    EXPECT_THAT(store->accounts(store->service("nope")), IsEmpty());
    EXPECT_EQ(store->rawItem(service, "C"), std::nullopt);
}

TEST_P(StoreContract, AddRawItemMakesMarkersAndSecrets) {
    const auto service = store->service("p");
    ProjectMetadata settings{5.0, std::nullopt};
    // There is no createProject before this: adding a marker through the raw view is enough to
    // make p exist, with the settings its generic attribute holds.
    store->addRawItem(
        RawItem{service, marker, std::nullopt, {}, toBytes(encodeProjectMetadata(settings))});
    EXPECT_THAT(store->listProjects(), ElementsAre("shared", "p"));
    EXPECT_EQ(store->projectMetadata("p"), settings);
    // The refused marker carries no settings, so the unchanged snapshot also shows that those
    // stored above were not wiped.
    expectRefused(
        *store,
        [&] {
            store->addRawItem(RawItem{service, marker, std::nullopt, {}, std::nullopt});
        },
        StoreError::secretExists(marker));

    SecretMetadata meta{.kind = SecretKind::file, .filename = "a.pem", .byteCount = 1};
    store->addRawItem(
        RawItem{service, "A", std::nullopt, toBytes("1"), toBytes(encodeSecretMetadata(meta))});
    // B has no generic attribute and C has one that isn't JSON. Both must read as default
    // metadata, so an item that another program wrote stays usable as a secret.
    store->addRawItem(RawItem{service, "B", std::nullopt, toBytes("2"), std::nullopt});
    store->addRawItem(RawItem{service, "C", std::nullopt, toBytes("3"), toBytes("not json")});
    EXPECT_EQ(store->secret("p", "A"), (Secret{"p", "A", toBytes("1"), meta}));
    EXPECT_EQ(store->secret("p", "B"), (Secret{"p", "B", toBytes("2"), SecretMetadata{}}));
    EXPECT_EQ(store->secret("p", "C")->metadata, SecretMetadata{});
    expectRefused(
        *store,
        [&] {
            store->addRawItem(RawItem{service, "A", std::nullopt, {}, std::nullopt});
        },
        StoreError::secretExists("A"));
}

TEST_P(StoreContract, AMarkerWhoseSettingsAreNotJsonGivesDefaultSettings) {
    // The marker's presence makes the project, not its content, so p is listed even though its
    // settings can't be decoded.
    store->addRawItem(RawItem{store->service("p"), marker, std::nullopt, {}, toBytes("{oops")});
    EXPECT_THAT(store->listProjects(), ElementsAre("shared", "p"));
    EXPECT_EQ(store->projectMetadata("p"), ProjectMetadata{});
}

TEST_P(StoreContract, UpdateRawItemOfASecretKeepsMetadataWithoutAGenericAttribute) {
    SecretMetadata meta{.note = "keep me"};
    store->saveSecret(Secret{"shared", "A", toBytes("old"), meta});
    const auto service = store->service("shared");

    // No generic attribute in an update means that the stored one stays: the value changes to new
    // and the note survives.
    store->updateRawItem(RawItem{service, "A", std::nullopt, toBytes("new"), std::nullopt});
    EXPECT_EQ(store->secret("shared", "A"), (Secret{"shared", "A", toBytes("new"), meta}));

    // This metadata has no note, so finding exactly it afterwards shows that a given attribute
    // replaces the old one as a whole.
    SecretMetadata other{.kind = SecretKind::file};
    store->updateRawItem(
        RawItem{service, "A", std::nullopt, toBytes("v3"), toBytes(encodeSecretMetadata(other))});
    EXPECT_EQ(store->secret("shared", "A"), (Secret{"shared", "A", toBytes("v3"), other}));
}

TEST_P(StoreContract, UpdateRawItemOfAMarkerChangesTheSettings) {
    store->createProject("p");
    ProjectMetadata settings{3.0, SecretSort{SecretSort::Key::name, false}};
    store->updateRawItem(RawItem{
        store->service("p"), marker, std::nullopt, {}, toBytes(encodeProjectMetadata(settings))});
    EXPECT_EQ(store->projectMetadata("p"), settings);
    // The marker follows the same rule as a secret: an update without a generic attribute leaves
    // the settings alone.
    store->updateRawItem(RawItem{store->service("p"), marker, std::nullopt, {}, std::nullopt});
    EXPECT_EQ(store->projectMetadata("p"), settings) << "no generic attribute keeps the settings";
}

TEST_P(StoreContract, RawWritesOfMissingItemsFail) {
    store->createProject("p");
    const auto service = store->service("p");
    expectRefused(
        *store, [&] { store->deleteRawItem(service, "A"); }, StoreError::secretNotFound("A"));
    // An update must not insert. If it did, the item would appear in the snapshot that
    // expectRefused takes afterwards.
    expectRefused(
        *store,
        [&] {
            store->updateRawItem(RawItem{service, "A", std::nullopt, {}, std::nullopt});
        },
        StoreError::secretNotFound("A"));
    expectRefused(
        *store, [&] { store->deleteRawItem(store->trashService(), "x"); },
        StoreError::secretNotFound("x"));
    expectRefused(
        *store,
        [&] {
            store->updateRawItem(
                RawItem{store->trashService(), "x", std::nullopt, {}, std::nullopt});
        },
        StoreError::secretNotFound("x"));
    // Even when the whole service is unknown the error is about the missing item, since raw calls
    // name a service and don't look for a project.
    expectRefused(
        *store, [&] { store->deleteRawItem(store->service("nope"), marker); },
        StoreError::secretNotFound(marker));
}

TEST_P(StoreContract, DeleteRawItemRemovesOneSecret) {
    store->createProject("p");
    store->saveSecret(textSecret("p", "A", "a"));
    store->saveSecret(textSecret("p", "B", "b"));
    store->deleteRawItem(store->service("p"), "A");
    EXPECT_EQ(store->secret("p", "A"), std::nullopt);
    EXPECT_THAT(accountsOf(store->rawItems(store->service("p"))), ElementsAre("B", marker));
    // A second raw delete is refused, while deleteSecret stays quiet about a secret that is
    // already gone.
    expectRefused(
        *store, [&] { store->deleteRawItem(store->service("p"), "A"); },
        StoreError::secretNotFound("A"));
}

// ---- Services outside the projects

TEST_P(StoreContract, TrashItemsAreKeptAsGiven) {
    const auto trash = store->trashService();
    // The explicit length 7 covers B, the zero byte and the five letters of value; without it the
    // text would end after B. The generic JSON has z before a, so a store that parsed it and wrote
    // it back with sorted keys would fail the comparison.
    RawItem second{trash, "b-entry", "Deleted B", toBytes(std::string_view("B\0value", 7)),
                   toBytes("{\"z\":1,\"a\":2}")};
    RawItem first{trash, "a-entry", "Deleted A", Bytes{0, 1, 2}, std::nullopt};
    // The later account goes in first, so the listing has to sort to give a-entry before b-entry.
    store->addRawItem(second);
    store->addRawItem(first);
    EXPECT_THAT(store->rawItems(trash), ElementsAre(first, second));
    EXPECT_EQ(store->rawItem(trash, "b-entry"), second);
    EXPECT_THAT(store->accounts(trash), ElementsAre("a-entry", "b-entry"));
    EXPECT_THAT(store->listProjects(), ElementsAre("shared")) << "trash items are no project";

    expectRefused(
        *store,
        [&] {
            store->addRawItem(RawItem{trash, "a-entry", {}, {}, {}});
        },
        StoreError::secretExists("a-entry"));

    // An update replaces the value and the generic attribute but not the label: the item must
    // still be called Deleted B afterwards.
    RawItem changed{trash, "b-entry", "ignored label", toBytes("new"), toBytes("{}")};
    store->updateRawItem(changed);
    EXPECT_EQ(store->rawItem(trash, "b-entry"),
              (RawItem{trash, "b-entry", "Deleted B", toBytes("new"), toBytes("{}")}));

    store->deleteRawItem(trash, "a-entry");
    EXPECT_THAT(store->accounts(trash), ElementsAre("b-entry"));
}

TEST_P(StoreContract, BackupKeyRecordLivesInItsOwnService) {
    const auto service = store->backupKeyService();
    RawItem key{service, "current", std::nullopt, toBytes("wrapped key"), toBytes("{\"v\":1}")};
    store->addRawItem(key);
    auto stored = store->rawItem(service, "current");
    ASSERT_TRUE(stored);
    // Labels are not part of the contract: the keyring names an item added without one.
    stored->label = key.label;
    // With the label evened out, this compares the service, account, value and generic attribute.
    EXPECT_EQ(stored, key);
    store->updateRawItem(RawItem{service, "current", std::nullopt, toBytes("k2"), key.generic});
    EXPECT_EQ(store->rawItem(service, "current")->value, toBytes("k2"));
    // The record must not make its service show up as a project.
    EXPECT_THAT(store->listProjects(), ElementsAre("shared"));
}

// Items another program wrote where no project or name leads to them.
void addItemsNoNameLeadsTo(SecretStore& store) {
    // The service is the bare prefix with no project name after it. UPPER below has a name that
    // the rule for projects refuses, and it holds both a marker and a secret.
    store.addRawItem({store.service(""), marker, std::nullopt, {}, toBytes("{}")});
    store.addRawItem({store.service("UPPER"), marker, std::nullopt, {}, toBytes("{}")});
    store.addRawItem({store.service("UPPER"), "TOKEN", std::nullopt, toBytes("upper"), {}});
    store.createProject("web");
    // web is a proper project, but an item with an empty account can't be reached by any secret
    // name.
    store.addRawItem({store.service("web"), "", std::nullopt, toBytes("blank"), {}});
}

TEST_P(StoreContract, ItemsThatNoProjectOrNameLeadsToAreListedUnreadable) {
    addItemsNoNameLeadsTo(*store);

    EXPECT_THAT(store->listProjects(), ElementsAre("shared", "web"));
    EXPECT_THAT(namesOf(store->listSecrets("web")), IsEmpty());
    EXPECT_THAT(store->secrets("web"), IsEmpty());
    using Counts = std::vector<std::pair<std::string, std::size_t>>;
    // web counts as 0 although its service holds two items: neither the marker nor the nameless
    // item is a secret.
    EXPECT_EQ(store->projectSecretCounts(), (Counts{{"shared", 0}, {"web", 0}}));
    auto contents = store->contents();
    ASSERT_EQ(contents.projects.size(), 2u);
    EXPECT_THAT(namesOf(contents.summaries["web"]), IsEmpty());

    using Reason = UnreadableItem::Reason;
    struct Expected {
        std::string service;
        std::string account;
        Reason reason;
        std::string value;
    };
    // The order is part of the check: by service, then by account. TOKEN comes before the marker,
    // and the bare prefix comes first because it is the shortest start of the others. web's own
    // marker is absent, since it belongs to a listed project.
    const std::vector<Expected> expected = {
        {store->service(""), marker, Reason::notAProject, ""},
        {store->service("UPPER"), "TOKEN", Reason::notAProject, "upper"},
        {store->service("UPPER"), marker, Reason::notAProject, ""},
        {store->service("web"), "", Reason::noName, "blank"},
    };
    auto unreadable = store->unreadableItems();
    EXPECT_EQ(contents.unreadable, unreadable);
    ASSERT_EQ(unreadable.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].service + " " + expected[i].account);
        EXPECT_EQ(unreadable[i].attributes.service, expected[i].service);
        EXPECT_EQ(unreadable[i].attributes.account, expected[i].account);
        EXPECT_EQ(unreadable[i].reason, expected[i].reason);
        // A listed entry carries attributes and a reason; its value is fetched with this second
        // call, which takes the entry itself as the key.
        auto item = store->unreadableItem(unreadable[i]);
        ASSERT_TRUE(item);
        EXPECT_EQ(toString(item->value), expected[i].value);
    }
}

TEST_P(StoreContract, DeletingAnUnreadableItemRemovesExactlyThatItem) {
    addItemsNoNameLeadsTo(*store);
    auto unreadable = store->unreadableItems();
    ASSERT_EQ(unreadable.size(), 4u);
    // web sorts last of the services, so the last of the four entries is its nameless item.
    const UnreadableItem blank = unreadable.back();

    store->deleteUnreadableItem(blank);

    // The marker in the same service must survive, or web would disappear along with the
    // unreadable item.
    EXPECT_EQ(store->accounts(store->service("web")), std::vector<std::string>{marker});
    EXPECT_FALSE(store->unreadableItem(blank));
    EXPECT_EQ(store->unreadableItems(),
              std::vector<UnreadableItem>(unreadable.begin(), unreadable.end() - 1));
    // The entry is now stale, so deleting through it again is refused, and the error names the
    // item's empty account.
    expectRefused(
        *store, [&] { store->deleteUnreadableItem(blank); }, StoreError::secretNotFound(""));
}

// A service that holds only items another program left without a name is no project: the name is
// free to make a project of, or to rename one to, and those items stay where they are.
TEST_P(StoreContract, ANameWhoseServiceHoldsOnlyUnnamedItemsIsFree) {
    for (const std::string name : {"ghost", "spook"}) {
        store->createProject(name);
        store->addRawItem({store->service(name), "", std::nullopt, toBytes("their " + name), {}});
        // Removing the marker leaves only the nameless item, and unlike a named secret that
        // doesn't keep the project listed. The assertion after the loop confirms it for both
        // names.
        store->deleteRawItem(store->service(name), marker);
    }
    store->createProject("web");
    store->saveSecret({"web", "A", toBytes("alpha"), {}});
    ASSERT_THAT(store->listProjects(), ElementsAre("shared", "web"));

    // Each leftover service is reused in a different way: ghost by creating a project, spook by
    // renaming one to it. Neither may be refused as existing because of the item already there.
    store->createProject("ghost");
    store->renameProject("web", "spook");

    EXPECT_THAT(store->listProjects(), ElementsAre("shared", "ghost", "spook"));
    EXPECT_THAT(namesOf(store->listSecrets("ghost")), IsEmpty());
    EXPECT_THAT(namesOf(store->listSecrets("spook")), ElementsAre("A"));
    EXPECT_EQ(toString(store->secret("spook", "A")->value), "alpha");
    auto unreadable = store->unreadableItems();
    ASSERT_EQ(unreadable.size(), 2u);
    for (std::size_t i = 0; i < unreadable.size(); ++i) {
        // Unreadable items are sorted by service, so ghost's comes before spook's.
        const std::string name = i == 0 ? "ghost" : "spook";
        SCOPED_TRACE(name);
        EXPECT_EQ(unreadable[i].attributes.service, store->service(name));
        EXPECT_EQ(unreadable[i].reason, UnreadableItem::Reason::noName);
        auto item = store->unreadableItem(unreadable[i]);
        ASSERT_TRUE(item);
        // The other program's item must come through creating and renaming with its value intact,
        // beside the new project's own items.
        EXPECT_EQ(toString(item->value), "their " + name);
    }
    // Both names now belong to real projects, so the same two operations are refused.
    expectRefused(
        *store, [&] { store->createProject("ghost"); }, StoreError::projectExists("ghost"));
    expectRefused(
        *store, [&] { store->renameProject("ghost", "spook"); },
        StoreError::projectExists("spook"));
}

} // namespace
