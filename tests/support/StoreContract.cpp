/*
 * Runs any SecretStore through the rules for a new store, its projects and its secrets. SetUp
 * takes a store from the suite's parameter for each test and TearDown destroys it, so tests share
 * state only if their factory does. A test changes the store through its own calls and reads it
 * back, often through both the secret view and the raw item view. Refusals go through
 * expectRefused, which compares snapshots taken before and after the operation, so reading a store
 * must not change it.
 */
#include "tests/support/StoreContract.h"
#include "tests/support/StoreContractHelpers.h"

#include "core/store/Project.h"
#include "core/store/ProjectMetadata.h"
#include "core/store/SecretMetadata.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace orrindel::testsupport {

// GoogleTest appends this to the test names, so two factories in one instantiation must not share
// a name.
std::string storeFactoryName(const ::testing::TestParamInfo<StoreFactory>& info) {
    return info.param.name;
}

// The call is what makes the linker take the object file of the suite's other half from a static
// library. Its tests register themselves through static initialisers and nothing else refers to
// them, so without this reference they could silently go missing.
int storeContractAnchor() {
    return storeContractMovesAnchor();
}

// projectItems is filled in the order of projects, so index i means the same project in both;
// PrintTo relies on that. Items in a service whose project isn't listed are not captured.
StoreSnapshot snapshot(SecretStore& store) {
    StoreSnapshot s;
    s.projects = store.listProjects();
    for (const auto& project : s.projects)
        s.projectItems.push_back(store.rawItems(store.service(project)));
    // Neither service belongs to a listed project, so the loop above doesn't reach them.
    s.trashItems = store.rawItems(store.trashService());
    s.backupKeyItems = store.rawItems(store.backupKeyService());
    return s;
}

// GoogleTest finds this by argument-dependent lookup when a comparison of snapshots fails. Trash
// and backup key items appear only as counts, so a difference inside one of them doesn't show in
// the printout.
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
        // ADD_FAILURE records the failure and carries on, so the snapshots are still compared
        // after an unexpected success. An exception of another type isn't caught here and fails
        // the test in GoogleTest itself.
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
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use the
    // pointer without checking it.
    ASSERT_TRUE(store);
    ASSERT_EQ(store->listProjects(), std::vector<std::string>{"shared"})
        << "the factory must give an empty store";
}

void StoreContract::TearDown() {
    // Destroying the store here runs its clean-up before the next test's SetUp. TearDown also runs
    // after a failed SetUp, where resetting a null pointer does nothing.
    store.reset();
}

} // namespace orrindel::testsupport

// The suite lives in a support library, so a test program can link it without instantiating it.
// GoogleTest would report that as a failure without this line.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StoreContract);

namespace {

// ---- A new store

TEST_P(StoreContract, NewStoreHoldsOnlyAnEmptySharedWithoutMarker) {
    EXPECT_THAT(store->listProjects(), ElementsAre("shared"));
    EXPECT_THAT(store->listSecrets("shared"), IsEmpty());
    // Without a marker there are no stored settings, and the store must answer with defaults, not
    // an error.
    EXPECT_EQ(store->projectMetadata("shared"), ProjectMetadata{});
    EXPECT_THAT(store->rawItems(store->service("shared")), IsEmpty());
    EXPECT_THAT(store->rawItems(store->trashService()), IsEmpty());
    expectRefused(
        *store, [&] { store->deleteRawItem(store->service("shared"), marker); },
        StoreError::secretNotFound(marker));
}

TEST_P(StoreContract, ServicesShareOnePrefixThatTheOtherServicesLack) {
    // An empty project name leaves just the prefix. If it were "x.", the project service would be
    // "x.my-app" and the trash "x-trash": the hyphen stands where the prefix has its dot, so no
    // project name can ever produce the trash or backup key service.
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
    // Here the prefix matches but nothing follows it. The next two have a name after the prefix
    // that createProject would refuse, so a matching prefix alone is not enough.
    EXPECT_EQ(projectForService(store->service(""), *store), std::nullopt);
    EXPECT_EQ(projectForService(store->service("My_App"), *store), std::nullopt);
    EXPECT_EQ(projectForService(store->service("list"), *store), std::nullopt);
    EXPECT_EQ(projectForService("elsewhere.my-app", *store), std::nullopt);
}

// ---- Projects

TEST_P(StoreContract, ListSecretsOfAProjectNeverCreatedFails) {
    // Listing must throw for an unknown project, so that a caller can tell it from an empty one.
    // Looking up a single secret there gives nullopt instead.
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
    // Bad_Name is both taken and invalid, so only an existence check that comes first can give
    // projectExists.
    expectRefused(
        *store, [&] { store->createProject("Bad_Name"); }, StoreError::projectExists("Bad_Name"));

    store->createProject("my-app");
    expectRefused(
        *store, [&] { store->createProject("my-app"); }, StoreError::projectExists("my-app"));
}

// The sentences are spelled out here because expectRefused compares against StoreError's own
// factories, and a changed wording would change both sides alike. FAIL returns from the test, so a
// call that wrongly succeeds ends it.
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
    // saveSecret overwrites, so it can prepare the collision that addSecret must then refuse.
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

    // The raw view shows what makes an empty project exist: one marker item with an empty value.
    // Its generic attribute must be present and decode to an empty object; a missing one would
    // compare as JSON null.
    auto items = store->rawItems(store->service("my-app"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].service, store->service("my-app"));
    EXPECT_EQ(items[0].account, marker);
    EXPECT_THAT(items[0].value, IsEmpty());
    EXPECT_EQ(genericJson(items[0]), nlohmann::json::object());
    EXPECT_EQ(store->rawItem(store->service("my-app"), marker), items[0]);
}

TEST_P(StoreContract, ProjectsAreListedSharedFirstThenInStringOrder) {
    // The names are created out of order. Digits sort before letters, which puts 9-lives first,
    // while shared would fall between beta-2 and zeta if it weren't pinned to the front.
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
    // The target name is taken as well, so projectNotFound shows that the source is looked up
    // before the target.
    expectRefused(
        *store, [&] { store->renameProject("nope", "a"); }, StoreError::projectNotFound("nope"));
    expectRefused(
        *store, [&] { store->renameProject("a", "shared"); }, StoreError::projectExists("shared"));
    expectRefused(
        *store, [&] { store->renameProject("a", "b"); }, StoreError::projectExists("b"));
    expectRefused(
        *store, [&] { store->renameProject("a", "Bad"); }, StoreError::invalidName("Bad"));
    // The name has only lower-case letters but is refused all the same, as list is by
    // createProject.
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
    // The raw view must be empty too: a leftover marker or secret would bring the old project back
    // into the listing.
    EXPECT_THAT(store->rawItems(store->service("old")), IsEmpty());
    auto summaries = store->listSecrets("new");
    EXPECT_THAT(namesOf(summaries), ElementsAre("KEY", "TOKEN"));
    for (const auto& s : summaries)
        EXPECT_EQ(s.project, "new");
    EXPECT_EQ(store->secret("new", "KEY"), (Secret{"new", "KEY", toBytes("abc"), meta}));
    EXPECT_EQ(store->projectMetadata("new"), settings);
    // The marker moves along with the secrets and sorts after their capital letters.
    EXPECT_THAT(accountsOf(store->rawItems(store->service("new"))),
                ElementsAre("KEY", "TOKEN", marker));
}

// ---- Secrets

TEST_P(StoreContract, SaveSecretChecksTheNameBeforeTheProject) {
    // Both the name and the project are wrong here, so the error shows which is checked first. The
    // next case corrects only the name and reaches the project check.
    expectRefused(
        *store, [&] { store->saveSecret(textSecret("nope", "api_key", "v")); },
        StoreError::invalidName("api_key"));
    expectRefused(
        *store, [&] { store->saveSecret(textSecret("nope", "API_KEY", "v")); },
        StoreError::projectNotFound("nope"));
    expectRefused(
        *store, [&] { store->saveSecret(textSecret("shared", "__project__", "v")); },
        StoreError::invalidName("__project__"));
    // One case each for an empty name, a leading digit, a hyphen, a space and a non-ASCII letter,
    // given as its two UTF-8 bytes.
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

    // The second metadata has no note and no tags, so the equality below fails if a store merges
    // it with the first.
    SecretMetadata second{.hideInAgentOutput = false};
    store->saveSecret(Secret{"shared", "API_KEY", toBytes("two"), second});
    EXPECT_EQ(store->secret("shared", "API_KEY"),
              (Secret{"shared", "API_KEY", toBytes("two"), second}));
    EXPECT_THAT(namesOf(store->listSecrets("shared")), ElementsAre("API_KEY"));
}

TEST_P(StoreContract, ValuesAreKeptByteForByte) {
    // Zero bytes at the start, middle and end catch a store that treats values as C strings; 0xFF
    // and 0x80 catch one that expects valid UTF-8.
    Bytes binary{0x00, 0xFF, 0x0A, 0x00, 0x80, 'x', 0x00};
    store->saveSecret(Secret{"shared", "BLOB", binary, SecretMetadata{.kind = SecretKind::file}});
    // An empty value is still a secret: the lookup must find it and give zero bytes, not nullopt.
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

    // A negative, fractional position and explicit dates must come back exactly; the store may not
    // replace them with its own.
    SecretMetadata meta{.note = "n", .position = -2.5, .added = Date{100}, .modified = Date{200}};
    store->addSecret(Secret{"p", "NEW", toBytes("v"), meta});
    EXPECT_EQ(store->secret("p", "NEW"), (Secret{"p", "NEW", toBytes("v"), meta}));
}

TEST_P(StoreContract, SecretLooksNothingUpThatIsNotThere) {
    store->createProject("p");
    // createProject did store an item under this account, but the secret view must hide it.
    EXPECT_EQ(store->secret("p", marker), std::nullopt);
    EXPECT_EQ(store->secret("nope", "A"), std::nullopt);
    EXPECT_EQ(store->secret("p", "A"), std::nullopt);
}

TEST_P(StoreContract, ListSecretsGivesSummariesAscendingByName) {
    store->createProject("p");
    // With dates in the metadata, the summary's added and modified must be 10 and 20, whatever
    // times the store keeps for the item itself.
    SecretMetadata dated{.added = Date{10}, .modified = Date{20}};
    // Byte order decides: A comes before A1 as its prefix, and the underscore (0x5F) comes after Z
    // (0x5A), so _Z is last.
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
    // The marker exists, yet deleteSecret must leave it alone, or the project could vanish through
    // the secret view. Only deleteRawItem below removes it.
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
    // A project is listed while it has a marker or at least one named secret. With the marker
    // gone, A alone keeps p listed, with default settings, until it is deleted too.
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
    // An unknown project is reported as a missing secret here, unlike in saveSecret, which gives
    // projectNotFound.
    expectRefused(
        *store, [&] { store->updateMetadata("nope", "A", {}); }, StoreError::secretNotFound("A"));

    SecretMetadata meta{.note = "now with a note", .tags = std::vector<std::string>{"x", "y"}};
    store->updateMetadata("p", "A", meta);
    EXPECT_EQ(store->secret("p", "A"), (Secret{"p", "A", toBytes("value"), meta}));
}

} // namespace
