#include "tests/support/StoreContract.h"

#include "core/store/Project.h"
#include "core/store/ProjectMetadata.h"
#include "core/store/SecretMetadata.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace orrindel::testsupport {

std::string storeFactoryName(const ::testing::TestParamInfo<StoreFactory>& info) {
    return info.param.name;
}

int storeContractAnchor() {
    return 0;
}

StoreSnapshot snapshot(SecretStore& store) {
    StoreSnapshot s;
    s.projects = store.listProjects();
    for (const auto& project : s.projects)
        s.projectItems.push_back(store.rawItems(store.service(project)));
    s.trashItems = store.rawItems(store.trashService());
    s.backupKeyItems = store.rawItems(store.backupKeyService());
    return s;
}

void PrintTo(const StoreSnapshot& s, std::ostream* out) {
    *out << "projects:";
    for (std::size_t i = 0; i < s.projects.size(); ++i) {
        *out << " " << s.projects[i] << "[";
        for (const auto& item : s.projectItems[i])
            *out << " " << item.account << "=" << toString(item.value);
        *out << " ]";
    }
    *out << " trash: " << s.trashItems.size() << " backup key: " << s.backupKeyItems.size();
}

void expectRefused(SecretStore& store, const std::function<void()>& operation,
                   const StoreError& expected) {
    StoreSnapshot before = snapshot(store);
    try {
        operation();
        ADD_FAILURE() << "succeeded; expected: " << expected.message();
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), expected.kind()) << error.message();
        EXPECT_EQ(error.text(), expected.text()) << error.message();
        EXPECT_EQ(error.message(), expected.message());
    }
    EXPECT_EQ(snapshot(store), before) << "a refused operation changed the store";
}

void StoreContract::SetUp() {
    store = GetParam().make();
    ASSERT_TRUE(store);
    ASSERT_EQ(store->listProjects(), std::vector<std::string>{"shared"})
        << "the factory must give an empty store";
}

void StoreContract::TearDown() {
    store.reset();
}

} // namespace orrindel::testsupport

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StoreContract);

namespace {

using namespace orrindel;
using orrindel::testsupport::expectRefused;
using orrindel::testsupport::snapshot;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string marker(Project::markerAccount);

Secret textSecret(std::string project, std::string name, std::string value) {
    return Secret{std::move(project), std::move(name), toBytes(value), SecretMetadata{}};
}

std::vector<std::string> accountsOf(const std::vector<RawItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items)
        result.push_back(item.account);
    return result;
}

std::vector<std::string> namesOf(const std::vector<SecretSummary>& summaries) {
    std::vector<std::string> result;
    for (const auto& s : summaries)
        result.push_back(s.name);
    return result;
}

nlohmann::json genericJson(const RawItem& item) {
    if (!item.generic)
        return nullptr;
    return nlohmann::json::parse(item.generic->begin(), item.generic->end(), nullptr, false);
}

// ---- A new store

TEST_P(StoreContract, NewStoreHoldsOnlyAnEmptySharedWithoutMarker) {
    EXPECT_THAT(store->listProjects(), ElementsAre("shared"));
    EXPECT_THAT(store->listSecrets("shared"), IsEmpty());
    EXPECT_EQ(store->projectMetadata("shared"), ProjectMetadata{});
    EXPECT_THAT(store->rawItems(store->service("shared")), IsEmpty());
    EXPECT_THAT(store->rawItems(store->trashService()), IsEmpty());
    expectRefused(
        *store, [&] { store->deleteRawItem(store->service("shared"), marker); },
        StoreError::secretNotFound(marker));
}

TEST_P(StoreContract, ServicesShareOnePrefixThatTheOtherServicesLack) {
    const std::string prefix = store->service("");
    ASSERT_FALSE(prefix.empty());
    EXPECT_EQ(prefix.back(), '.');
    EXPECT_EQ(store->service("my-app"), prefix + "my-app");
    const std::string stem = prefix.substr(0, prefix.size() - 1);
    EXPECT_EQ(store->trashService(), stem + "-trash");
    EXPECT_EQ(store->backupKeyService(), stem + "-backup-key");
    EXPECT_FALSE(store->trashService().starts_with(prefix));
    EXPECT_FALSE(store->backupKeyService().starts_with(prefix));
}

TEST_P(StoreContract, ProjectForServiceRecognisesOnlyValidProjectServices) {
    EXPECT_EQ(projectForService(store->service("my-app"), *store), "my-app");
    EXPECT_EQ(projectForService(store->service("shared"), *store), "shared");
    EXPECT_EQ(projectForService(store->trashService(), *store), std::nullopt);
    EXPECT_EQ(projectForService(store->backupKeyService(), *store), std::nullopt);
    EXPECT_EQ(projectForService(store->service(""), *store), std::nullopt);
    EXPECT_EQ(projectForService(store->service("My_App"), *store), std::nullopt);
    EXPECT_EQ(projectForService(store->service("list"), *store), std::nullopt);
    EXPECT_EQ(projectForService("elsewhere.my-app", *store), std::nullopt);
}

// ---- Projects

TEST_P(StoreContract, ListSecretsOfAProjectNeverCreatedFails) {
    expectRefused(
        *store, [&] { store->listSecrets("nope"); }, StoreError::projectNotFound("nope"));
    expectRefused(
        *store, [&] { store->projectMetadata("nope"); }, StoreError::projectNotFound("nope"));
}

TEST_P(StoreContract, CreateProjectChecksExistenceBeforeTheName) {
    expectRefused(
        *store, [&] { store->createProject("shared"); }, StoreError::projectExists("shared"));
    expectRefused(
        *store, [&] { store->createProject("list"); }, StoreError::invalidName("list"));
    expectRefused(
        *store, [&] { store->createProject(""); }, StoreError::invalidName(""));
    expectRefused(
        *store, [&] { store->createProject("My_App"); }, StoreError::invalidName("My_App"));

    // A project that exists under a name the rule refuses (made through the raw view) is
    // reported as existing, not as an invalid name.
    store->addRawItem(RawItem{store->service("Bad_Name"), marker, std::nullopt, {}, std::nullopt});
    expectRefused(
        *store, [&] { store->createProject("Bad_Name"); }, StoreError::projectExists("Bad_Name"));

    store->createProject("my-app");
    expectRefused(
        *store, [&] { store->createProject("my-app"); }, StoreError::projectExists("my-app"));
}

TEST_P(StoreContract, ErrorSentencesAreTheUsersOwn) {
    try {
        store->listSecrets("nope");
        FAIL();
    } catch (const StoreError& e) {
        EXPECT_STREQ(e.what(), "There is no project named nope.");
    }
    try {
        store->createProject("shared");
        FAIL();
    } catch (const StoreError& e) {
        EXPECT_STREQ(e.what(), "A project named shared already exists.");
    }
    try {
        store->createProject("9 lives");
        FAIL();
    } catch (const StoreError& e) {
        EXPECT_STREQ(e.what(), "\"9 lives\" isn't a valid name.");
    }
    try {
        store->renameProject("shared", "x");
        FAIL();
    } catch (const StoreError& e) {
        EXPECT_STREQ(e.what(), "The shared project can't be renamed or deleted.");
    }
    store->saveSecret(textSecret("shared", "A", "1"));
    try {
        store->addSecret(textSecret("shared", "A", "2"));
        FAIL();
    } catch (const StoreError& e) {
        EXPECT_STREQ(e.what(), "A already exists in this project.");
    }
    try {
        store->updateMetadata("shared", "B", {});
        FAIL();
    } catch (const StoreError& e) {
        EXPECT_STREQ(e.what(), "B no longer exists. It may have been deleted on another computer.");
    }
}

TEST_P(StoreContract, CreateProjectMakesAMarkerWithDefaultSettings) {
    store->createProject("my-app");
    store->createProject("import"); // only new projects the tool imports into are refused this
    EXPECT_THAT(store->listProjects(), ElementsAre("shared", "import", "my-app"));
    EXPECT_THAT(store->listSecrets("my-app"), IsEmpty());
    EXPECT_EQ(store->projectMetadata("my-app"), ProjectMetadata{});

    auto items = store->rawItems(store->service("my-app"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].service, store->service("my-app"));
    EXPECT_EQ(items[0].account, marker);
    EXPECT_THAT(items[0].value, IsEmpty());
    EXPECT_EQ(genericJson(items[0]), nlohmann::json::object());
    EXPECT_EQ(store->rawItem(store->service("my-app"), marker), items[0]);
}

TEST_P(StoreContract, ProjectsAreListedSharedFirstThenInStringOrder) {
    for (const char* name : {"zeta", "alpha", "9-lives", "beta-2"})
        store->createProject(name);
    EXPECT_THAT(store->listProjects(), ElementsAre("shared", "9-lives", "alpha", "beta-2", "zeta"));
}

TEST_P(StoreContract, RenameProjectChecksInOrder) {
    store->createProject("a");
    store->createProject("b");
    // "shared" is protected whatever the new name is.
    for (const char* newName : {"a", "Bad", "c"})
        expectRefused(
            *store, [&] { store->renameProject("shared", newName); },
            StoreError::sharedIsProtected());
    expectRefused(
        *store, [&] { store->renameProject("nope", "a"); }, StoreError::projectNotFound("nope"));
    expectRefused(
        *store, [&] { store->renameProject("a", "shared"); }, StoreError::projectExists("shared"));
    expectRefused(
        *store, [&] { store->renameProject("a", "b"); }, StoreError::projectExists("b"));
    expectRefused(
        *store, [&] { store->renameProject("a", "Bad"); }, StoreError::invalidName("Bad"));
    expectRefused(
        *store, [&] { store->renameProject("a", "help"); }, StoreError::invalidName("help"));
}

TEST_P(StoreContract, RenameProjectCarriesSecretsSettingsAndMarker) {
    store->createProject("old");
    SecretMetadata meta{.kind = SecretKind::file, .filename = "key.p8", .byteCount = 3};
    store->saveSecret(Secret{"old", "KEY", toBytes("abc"), meta});
    store->saveSecret(textSecret("old", "TOKEN", "t"));
    ProjectMetadata settings{2000.0, SecretSort{SecretSort::Key::modified, false}};
    store->setProjectMetadata(settings, "old");

    store->renameProject("old", "new");

    EXPECT_THAT(store->listProjects(), ElementsAre("shared", "new"));
    expectRefused(
        *store, [&] { store->listSecrets("old"); }, StoreError::projectNotFound("old"));
    EXPECT_THAT(store->rawItems(store->service("old")), IsEmpty());
    auto summaries = store->listSecrets("new");
    EXPECT_THAT(namesOf(summaries), ElementsAre("KEY", "TOKEN"));
    for (const auto& s : summaries)
        EXPECT_EQ(s.project, "new");
    EXPECT_EQ(store->secret("new", "KEY"), (Secret{"new", "KEY", toBytes("abc"), meta}));
    EXPECT_EQ(store->projectMetadata("new"), settings);
    EXPECT_THAT(accountsOf(store->rawItems(store->service("new"))),
                ElementsAre("KEY", "TOKEN", marker));
}

// ---- Secrets

TEST_P(StoreContract, SaveSecretChecksTheNameBeforeTheProject) {
    expectRefused(
        *store, [&] { store->saveSecret(textSecret("nope", "api_key", "v")); },
        StoreError::invalidName("api_key"));
    expectRefused(
        *store, [&] { store->saveSecret(textSecret("nope", "API_KEY", "v")); },
        StoreError::projectNotFound("nope"));
    expectRefused(
        *store, [&] { store->saveSecret(textSecret("shared", "__project__", "v")); },
        StoreError::invalidName("__project__"));
    for (const char* bad : {"", "1A", "A-B", "A B", "\xC3\x84X"})
        expectRefused(
            *store, [&] { store->saveSecret(textSecret("shared", bad, "v")); },
            StoreError::invalidName(bad));
}

TEST_P(StoreContract, SaveSecretInsertsAndReplacesValueAndMetadata) {
    SecretMetadata first{.note = "first", .tags = std::vector<std::string>{"a"}};
    store->saveSecret(Secret{"shared", "API_KEY", toBytes("one"), first});
    EXPECT_EQ(store->secret("shared", "API_KEY"),
              (Secret{"shared", "API_KEY", toBytes("one"), first}));

    SecretMetadata second{.hideInAgentOutput = false};
    store->saveSecret(Secret{"shared", "API_KEY", toBytes("two"), second});
    EXPECT_EQ(store->secret("shared", "API_KEY"),
              (Secret{"shared", "API_KEY", toBytes("two"), second}));
    EXPECT_THAT(namesOf(store->listSecrets("shared")), ElementsAre("API_KEY"));
}

TEST_P(StoreContract, ValuesAreKeptByteForByte) {
    Bytes binary{0x00, 0xFF, 0x0A, 0x00, 0x80, 'x', 0x00};
    store->saveSecret(Secret{"shared", "BLOB", binary, SecretMetadata{.kind = SecretKind::file}});
    store->saveSecret(Secret{"shared", "EMPTY", {}, {}});
    EXPECT_EQ(store->secret("shared", "BLOB")->value, binary);
    EXPECT_THAT(store->secret("shared", "EMPTY")->value, IsEmpty());
    EXPECT_EQ(store->rawItem(store->service("shared"), "BLOB")->value, binary);
}

TEST_P(StoreContract, AddSecretChecksNameProjectThenExistence) {
    store->createProject("p");
    store->saveSecret(textSecret("p", "TAKEN", "old"));
    expectRefused(
        *store, [&] { store->addSecret(textSecret("nope", "bad", "v")); },
        StoreError::invalidName("bad"));
    expectRefused(
        *store, [&] { store->addSecret(textSecret("nope", "TAKEN", "v")); },
        StoreError::projectNotFound("nope"));
    expectRefused(
        *store, [&] { store->addSecret(textSecret("p", "TAKEN", "new")); },
        StoreError::secretExists("TAKEN"));

    SecretMetadata meta{.note = "n", .position = -2.5, .added = Date{100}, .modified = Date{200}};
    store->addSecret(Secret{"p", "NEW", toBytes("v"), meta});
    EXPECT_EQ(store->secret("p", "NEW"), (Secret{"p", "NEW", toBytes("v"), meta}));
}

TEST_P(StoreContract, SecretLooksNothingUpThatIsNotThere) {
    store->createProject("p");
    EXPECT_EQ(store->secret("p", marker), std::nullopt);
    EXPECT_EQ(store->secret("nope", "A"), std::nullopt);
    EXPECT_EQ(store->secret("p", "A"), std::nullopt);
}

TEST_P(StoreContract, ListSecretsGivesSummariesAscendingByName) {
    store->createProject("p");
    SecretMetadata dated{.added = Date{10}, .modified = Date{20}};
    for (const char* name : {"_Z", "B", "A1", "A"})
        store->saveSecret(Secret{"p", name, toBytes("v"), dated});
    auto summaries = store->listSecrets("p");
    EXPECT_THAT(namesOf(summaries), ElementsAre("A", "A1", "B", "_Z"));
    for (const auto& s : summaries) {
        EXPECT_EQ(s.project, "p");
        EXPECT_EQ(s.metadata, dated);
        EXPECT_EQ(s.added, Date{10}) << "the metadata's date wins over the item's";
        EXPECT_EQ(s.modified, Date{20});
        EXPECT_FALSE(s.isReadOnly);
        EXPECT_EQ(s.id(), "p/" + s.name);
    }
}

TEST_P(StoreContract, DeleteSecretIsQuietAboutWhatIsNotThere) {
    store->createProject("p");
    store->saveSecret(textSecret("p", "A", "v"));
    auto before = snapshot(*store);
    store->deleteSecret("nope", "A");
    store->deleteSecret("p", "B");
    store->deleteSecret("p", marker);
    EXPECT_EQ(snapshot(*store), before);

    store->deleteSecret("p", "A");
    EXPECT_EQ(store->secret("p", "A"), std::nullopt);
    EXPECT_THAT(store->listProjects(), ElementsAre("shared", "p")) << "the marker keeps p";
    store->deleteRawItem(store->service("p"), marker);
    EXPECT_THAT(store->listProjects(), ElementsAre("shared"));
}

TEST_P(StoreContract, ProjectWithoutMarkerEndsWithItsLastSecret) {
    store->createProject("p");
    store->saveSecret(textSecret("p", "A", "v"));
    store->deleteRawItem(store->service("p"), marker);
    EXPECT_THAT(store->listProjects(), ElementsAre("shared", "p"));
    EXPECT_EQ(store->projectMetadata("p"), ProjectMetadata{});
    store->deleteSecret("p", "A");
    EXPECT_THAT(store->listProjects(), ElementsAre("shared"));

    // "shared" never ends.
    store->saveSecret(textSecret("shared", "A", "v"));
    store->deleteSecret("shared", "A");
    EXPECT_THAT(store->listProjects(), ElementsAre("shared"));
    EXPECT_THAT(store->listSecrets("shared"), IsEmpty());
}

TEST_P(StoreContract, UpdateMetadataReplacesOnlyTheMetadata) {
    store->createProject("p");
    store->saveSecret(textSecret("p", "A", "value"));
    expectRefused(
        *store, [&] { store->updateMetadata("p", marker, {}); },
        StoreError::secretNotFound(marker));
    expectRefused(
        *store, [&] { store->updateMetadata("p", "B", {}); }, StoreError::secretNotFound("B"));
    expectRefused(
        *store, [&] { store->updateMetadata("nope", "A", {}); }, StoreError::secretNotFound("A"));

    SecretMetadata meta{.note = "now with a note", .tags = std::vector<std::string>{"x", "y"}};
    store->updateMetadata("p", "A", meta);
    EXPECT_EQ(store->secret("p", "A"), (Secret{"p", "A", toBytes("value"), meta}));
}

// ---- Moving

TEST_P(StoreContract, MoveSecretChecksTargetNameThenTargetProjectThenSource) {
    store->createProject("p");
    store->saveSecret(textSecret("p", "A", "a"));
    store->saveSecret(textSecret("p", "B", "b"));
    expectRefused(
        *store, [&] { store->moveSecret("nope", "X", "nope", "bad name"); },
        StoreError::invalidName("bad name"));
    expectRefused(
        *store, [&] { store->moveSecret("p", "X", "nope", "Y"); },
        StoreError::projectNotFound("nope"));
    expectRefused(
        *store, [&] { store->moveSecret("p", "X", "shared", "Y"); },
        StoreError::secretNotFound("X"));
    expectRefused(
        *store, [&] { store->moveSecret("p", "A", "p", "B"); }, StoreError::secretExists("B"));
}

TEST_P(StoreContract, MoveSecretToItsOwnPlaceChangesNothing) {
    store->createProject("p");
    store->saveSecret(textSecret("p", "A", "a"));
    auto before = snapshot(*store);
    store->moveSecret("p", "A", "p", "A");
    EXPECT_EQ(snapshot(*store), before);
}

TEST_P(StoreContract, MoveSecretKeepsValueAndMetadata) {
    store->createProject("from");
    store->createProject("to");
    SecretMetadata meta{.kind = SecretKind::file, .filename = "f", .byteCount = 2, .note = "n"};
    store->saveSecret(Secret{"from", "A", toBytes("xy"), meta});
    store->saveSecret(textSecret("from", "STAY", "s"));

    store->moveSecret("from", "A", "to", "B");
    EXPECT_EQ(store->secret("from", "A"), std::nullopt);
    EXPECT_EQ(store->secret("to", "B"), (Secret{"to", "B", toBytes("xy"), meta}));

    store->moveSecret("to", "B", "to", "C");
    EXPECT_EQ(store->secret("to", "C"), (Secret{"to", "C", toBytes("xy"), meta}));
    EXPECT_THAT(namesOf(store->listSecrets("to")), ElementsAre("C"));

    store->moveSecret("to", "C", "shared", "C");
    EXPECT_EQ(store->secret("shared", "C"), (Secret{"shared", "C", toBytes("xy"), meta}));
}

// ---- Project settings

TEST_P(StoreContract, ProjectSettingsRoundTripAndGiveSharedAMarker) {
    expectRefused(
        *store,
        [&] {
            store->setProjectMetadata({1.0, {}}, "nope");
        },
        StoreError::projectNotFound("nope"));

    store->saveSecret(textSecret("shared", "A", "a"));
    store->saveSecret(textSecret("shared", "Z", "z"));
    ProjectMetadata settings{2000.0, SecretSort{SecretSort::Key::manual, true}};
    store->setProjectMetadata(settings, "shared");
    EXPECT_EQ(store->projectMetadata("shared"), settings);

    auto items = store->rawItems(store->service("shared"));
    ASSERT_THAT(accountsOf(items), ElementsAre("A", "Z", marker));
    EXPECT_EQ(decodeProjectMetadata(*items[2].generic), settings);
    EXPECT_EQ(
        genericJson(items[2]),
        nlohmann::json::parse(R"({"position":2000,"sort":{"key":"manual","ascending":true}})"));

    store->deleteRawItem(store->service("shared"), marker);
    EXPECT_EQ(store->projectMetadata("shared"), ProjectMetadata{});
    EXPECT_THAT(store->listProjects(), ElementsAre("shared"));
    EXPECT_THAT(accountsOf(store->rawItems(store->service("shared"))), ElementsAre("A", "Z"));
}

TEST_P(StoreContract, SetProjectMetadataReplacesEarlierSettings) {
    store->createProject("p");
    store->setProjectMetadata({1.0, SecretSort{SecretSort::Key::added, false}}, "p");
    store->setProjectMetadata({std::nullopt, SecretSort::standard()}, "p");
    EXPECT_EQ(store->projectMetadata("p"), (ProjectMetadata{std::nullopt, SecretSort::standard()}));
}

// ---- The raw view of project services

TEST_P(StoreContract, RawItemsAreSortedByAccountWithTheMarkerAfterCapitals) {
    store->createProject("p");
    SecretMetadata meta{.note = "b", .tags = std::vector<std::string>{"t"}};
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
    EXPECT_EQ(decodeSecretMetadata(*items[0].generic), SecretMetadata{});

    auto attributes = store->rawAttributes(service);
    ASSERT_EQ(attributes.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(attributes[i], RawAttributes::of(items[i]));
    for (const auto& item : items)
        EXPECT_EQ(store->rawItem(service, item.account), item);

    EXPECT_THAT(store->rawItems(store->service("nope")), IsEmpty());
    EXPECT_THAT(store->accounts(store->service("nope")), IsEmpty());
    EXPECT_EQ(store->rawItem(service, "C"), std::nullopt);
}

TEST_P(StoreContract, AddRawItemMakesMarkersAndSecrets) {
    const auto service = store->service("p");
    ProjectMetadata settings{5.0, std::nullopt};
    store->addRawItem(
        RawItem{service, marker, std::nullopt, {}, toBytes(encodeProjectMetadata(settings))});
    EXPECT_THAT(store->listProjects(), ElementsAre("shared", "p"));
    EXPECT_EQ(store->projectMetadata("p"), settings);
    expectRefused(
        *store,
        [&] {
            store->addRawItem(RawItem{service, marker, std::nullopt, {}, std::nullopt});
        },
        StoreError::secretExists(marker));

    SecretMetadata meta{.kind = SecretKind::file, .filename = "a.pem", .byteCount = 1};
    store->addRawItem(
        RawItem{service, "A", std::nullopt, toBytes("1"), toBytes(encodeSecretMetadata(meta))});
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
    store->addRawItem(RawItem{store->service("p"), marker, std::nullopt, {}, toBytes("{oops")});
    EXPECT_THAT(store->listProjects(), ElementsAre("shared", "p"));
    EXPECT_EQ(store->projectMetadata("p"), ProjectMetadata{});
}

TEST_P(StoreContract, UpdateRawItemOfASecretKeepsMetadataWithoutAGenericAttribute) {
    SecretMetadata meta{.note = "keep me"};
    store->saveSecret(Secret{"shared", "A", toBytes("old"), meta});
    const auto service = store->service("shared");

    store->updateRawItem(RawItem{service, "A", std::nullopt, toBytes("new"), std::nullopt});
    EXPECT_EQ(store->secret("shared", "A"), (Secret{"shared", "A", toBytes("new"), meta}));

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
    store->updateRawItem(RawItem{store->service("p"), marker, std::nullopt, {}, std::nullopt});
    EXPECT_EQ(store->projectMetadata("p"), settings) << "no generic attribute keeps the settings";
}

TEST_P(StoreContract, RawWritesOfMissingItemsFail) {
    store->createProject("p");
    const auto service = store->service("p");
    expectRefused(
        *store, [&] { store->deleteRawItem(service, "A"); }, StoreError::secretNotFound("A"));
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
    expectRefused(
        *store, [&] { store->deleteRawItem(store->service("p"), "A"); },
        StoreError::secretNotFound("A"));
}

// ---- Services outside the projects

TEST_P(StoreContract, TrashItemsAreKeptAsGiven) {
    const auto trash = store->trashService();
    RawItem second{trash, "b-entry", "Deleted B", toBytes(std::string_view("B\0value", 7)),
                   toBytes("{\"z\":1,\"a\":2}")};
    RawItem first{trash, "a-entry", "Deleted A", Bytes{0, 1, 2}, std::nullopt};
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
    EXPECT_EQ(stored, key);
    store->updateRawItem(RawItem{service, "current", std::nullopt, toBytes("k2"), key.generic});
    EXPECT_EQ(store->rawItem(service, "current")->value, toBytes("k2"));
    EXPECT_THAT(store->listProjects(), ElementsAre("shared"));
}

// Items another program wrote where no project or name leads to them.
void addItemsNoNameLeadsTo(SecretStore& store) {
    store.addRawItem({store.service(""), marker, std::nullopt, {}, toBytes("{}")});
    store.addRawItem({store.service("UPPER"), marker, std::nullopt, {}, toBytes("{}")});
    store.addRawItem({store.service("UPPER"), "TOKEN", std::nullopt, toBytes("upper"), {}});
    store.createProject("web");
    store.addRawItem({store.service("web"), "", std::nullopt, toBytes("blank"), {}});
}

TEST_P(StoreContract, ItemsThatNoProjectOrNameLeadsToAreListedUnreadable) {
    addItemsNoNameLeadsTo(*store);

    EXPECT_THAT(store->listProjects(), ElementsAre("shared", "web"));
    EXPECT_THAT(namesOf(store->listSecrets("web")), IsEmpty());
    EXPECT_THAT(store->secrets("web"), IsEmpty());
    using Counts = std::vector<std::pair<std::string, std::size_t>>;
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
        auto item = store->unreadableItem(unreadable[i]);
        ASSERT_TRUE(item);
        EXPECT_EQ(toString(item->value), expected[i].value);
    }
}

TEST_P(StoreContract, DeletingAnUnreadableItemRemovesExactlyThatItem) {
    addItemsNoNameLeadsTo(*store);
    auto unreadable = store->unreadableItems();
    ASSERT_EQ(unreadable.size(), 4u);
    const UnreadableItem blank = unreadable.back();

    store->deleteUnreadableItem(blank);

    EXPECT_EQ(store->accounts(store->service("web")), std::vector<std::string>{marker});
    EXPECT_FALSE(store->unreadableItem(blank));
    EXPECT_EQ(store->unreadableItems(),
              std::vector<UnreadableItem>(unreadable.begin(), unreadable.end() - 1));
    expectRefused(
        *store, [&] { store->deleteUnreadableItem(blank); }, StoreError::secretNotFound(""));
}

} // namespace
