/*
 * Pins down how the in-memory store behaves where its two views meet: secrets and projects on one
 * side, raw items keyed by service and account on the other. Most tests write through one view and
 * read through the other, which shows how metadata turns into JSON, where labels are kept and when
 * a project begins or ends. A project's settings sit in a marker item inside its service, and
 * several tests remove or replace that item to reach states the project calls don't produce. Each
 * test starts with a new store.
 */
#include "core/store/InMemoryStore.h"
#include "core/store/Project.h"
#include "core/store/StoreError.h"
#include "tests/support/StoreContract.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace orrindel;
using orrindel::testsupport::expectRefused;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The account of the item that stands for the project itself and carries its settings as JSON.
const std::string marker(Project::markerAccount);

// Holds the store under test. GoogleTest builds a new fixture object for each test, so nothing
// carries over between them.
class InMemoryStoreTest : public ::testing::Test {
  protected:
    // Builds a secret with default metadata, so a save through it also resets the kind, note and
    // other metadata.
    Secret text(std::string project, std::string name, std::string value) {
        return Secret{std::move(project), std::move(name), toBytes(value), {}};
    }
    std::string service(const std::string& project) { return store.service(project); }

    InMemoryStore store;
};

TEST_F(InMemoryStoreTest, ServicesAreTheMemoryOnes) {
    EXPECT_EQ(store.service("p"), "mem.p");
    // The service is the prefix plus the name, without a check: an empty name leaves just the
    // prefix.
    EXPECT_EQ(store.service(""), "mem.");
    EXPECT_EQ(store.trashService(), "mem-trash");
    EXPECT_EQ(store.backupKeyService(), "mem-backup-key");
}

TEST_F(InMemoryStoreTest, ItemsShowMetadataAsSortedJsonWithoutLabels) {
    store.createProject("p");
    // A project without settings has a marker with an empty value and the JSON object {}, not a
    // missing attribute.
    EXPECT_EQ(store.rawItem(service("p"), marker),
              (RawItem{"mem.p", marker, std::nullopt, {}, toBytes("{}")}));

    SecretMetadata meta{
        .kind = SecretKind::file, .filename = "k.pem", .byteCount = 2, .hideInAgentOutput = true};
    store.saveSecret(Secret{"p", "KEY", toBytes("xy"), meta});
    // Keys come out in alphabetical order and fields that aren't set are left out, so the bytes
    // can be compared exactly.
    EXPECT_EQ(store.rawItem(service("p"), "KEY"),
              (RawItem{"mem.p", "KEY", std::nullopt, toBytes("xy"),
                       toBytes(R"({"byteCount":2,"filename":"k.pem","hideInAgentOutput":true,)"
                               R"("kind":"file"})")}));

    store.setProjectMetadata({1.5, SecretSort{SecretSort::Key::added, true}}, "p");
    EXPECT_EQ(store.rawItem(service("p"), marker)->generic,
              toBytes(R"({"position":1.5,"sort":{"ascending":true,"key":"added"}})"));
}

// The store keeps decoded metadata, not the bytes it was given. Item A loses the unknown key
// "future" and gets its keys sorted. B has no attribute and C has broken JSON, and both read back
// as the default {"kind":"text"}.
TEST_F(InMemoryStoreTest, GenericAttributesOfProjectItemsAreEncodedAnew) {
    store.createProject("p");
    store.addRawItem(RawItem{"mem.p", "A", "Label A", toBytes("1"),
                             toBytes(R"({"note":"n","kind":"text","future":[1,2]})")});
    store.addRawItem(RawItem{"mem.p", "B", std::nullopt, toBytes("2"), std::nullopt});
    store.addRawItem(RawItem{"mem.p", "C", std::nullopt, toBytes("3"), toBytes("{broken")});
    EXPECT_EQ(store.rawItem("mem.p", "A"), (RawItem{"mem.p", "A", "Label A", toBytes("1"),
                                                    toBytes(R"({"kind":"text","note":"n"})")}));
    EXPECT_EQ(store.rawItem("mem.p", "B")->generic, toBytes(R"({"kind":"text"})"));
    EXPECT_EQ(store.rawItem("mem.p", "C")->generic, toBytes(R"({"kind":"text"})"));
}

TEST_F(InMemoryStoreTest, MetadataWithoutAJsonFormShowsNoGenericAttribute) {
    // The byte 0xFF never occurs in UTF-8, so this note can't be written as JSON. The raw view
    // then shows no attribute, while the secret view still returns the metadata unchanged.
    SecretMetadata meta{.note = std::string("\xFF not UTF-8")};
    store.saveSecret(Secret{"shared", "A", toBytes("v"), meta});
    auto items = store.rawItems(service("shared"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].generic, std::nullopt);
    EXPECT_EQ(store.secret("shared", "A")->metadata, meta);
}

// A label belongs to the pair of service and account rather than to the secret. It survives
// deleteSecret and shows again once a secret of that name is saved; only deleteRawItem removes it.
TEST_F(InMemoryStoreTest, LabelsStayWithTheirItemKeyUntilTheRawItemIsDeleted) {
    store.createProject("p");
    store.addRawItem(RawItem{"mem.p", "A", "Orrindel p A", toBytes("1"), std::nullopt});
    store.deleteSecret("p", "A");
    store.saveSecret(text("p", "A", "again"));
    EXPECT_EQ(store.rawItem("mem.p", "A")->label, "Orrindel p A");

    store.updateRawItem(RawItem{"mem.p", "A", "other", toBytes("2"), std::nullopt});
    EXPECT_EQ(store.rawItem("mem.p", "A")->label, "Orrindel p A") << "updates ignore labels";

    store.deleteRawItem("mem.p", "A");
    store.saveSecret(text("p", "A", "third"));
    EXPECT_EQ(store.rawItem("mem.p", "A")->label, std::nullopt);
}

// The label stays with the old key: B has none after the move, and a new secret saved as A shows
// it again.
TEST_F(InMemoryStoreTest, MovedSecretsLeaveTheirLabelsBehind) {
    store.createProject("p");
    store.addRawItem(RawItem{"mem.p", "A", "label", toBytes("1"), std::nullopt});
    store.moveSecret("p", "A", "p", "B");
    EXPECT_EQ(store.rawItem("mem.p", "B")->label, std::nullopt);
    store.saveSecret(text("p", "A", "new"));
    EXPECT_EQ(store.rawItem("mem.p", "A")->label, "label");
}

TEST_F(InMemoryStoreTest, RenamedProjectsShowNoLabels) {
    store.createProject("a");
    store.addRawItem(RawItem{"mem.a", "X", "Orrindel a X", toBytes("1"), std::nullopt});
    // createProject made a marker without a label, and updates ignore labels. Deleting the marker
    // and adding it again is the way to give it one.
    store.deleteRawItem("mem.a", marker);
    store.addRawItem(RawItem{"mem.a", marker, "Orrindel a", {}, toBytes("{}")});
    store.renameProject("a", "b");
    for (const auto& item : store.rawItems("mem.b"))
        EXPECT_EQ(item.label, std::nullopt) << item.account;
    EXPECT_THAT(store.accounts("mem.b"), ElementsAre("X", marker));
}

// Adding the marker item is what brings a project into being. Before that, a secret item for it is
// refused; afterwards the same add succeeds.
TEST_F(InMemoryStoreTest, SecretItemsNeedAnExistingProject) {
    expectRefused(
        store,
        [&] {
            store.addRawItem(RawItem{"mem.p", "A", std::nullopt, {}, std::nullopt});
        },
        StoreError::projectNotFound("p"));
    store.addRawItem(RawItem{"mem.p", marker, std::nullopt, {}, std::nullopt});
    store.addRawItem(RawItem{"mem.p", "A", std::nullopt, toBytes("v"), std::nullopt});
    EXPECT_EQ(store.secret("p", "A")->value, toBytes("v"));
}

TEST_F(InMemoryStoreTest, RawOperationsCheckNoNames) {
    store.addRawItem(RawItem{"mem.Not Valid", marker, std::nullopt, {}, std::nullopt});
    store.addRawItem(RawItem{"mem.Not Valid", "lower case", std::nullopt, toBytes("v"), {}});
    // Stored, but listed among the items no project leads to rather than as a project.
    EXPECT_THAT(store.listProjects(), ElementsAre("shared"));
    EXPECT_EQ(store.unreadableItems().size(), 2u);
    // The secret can still be read by its names, although the project isn't listed and its service
    // leads to no project.
    EXPECT_EQ(store.secret("Not Valid", "lower case")->value, toBytes("v"));
    EXPECT_EQ(projectForService("mem.Not Valid", store), std::nullopt);
}

// Outside the projects the generic attribute is kept as raw bytes, even when it isn't JSON. An
// update without one clears it, but the label "L" stays.
TEST_F(InMemoryStoreTest, OtherServicesLoseTheirGenericAttributeOnAnUpdateWithoutOne) {
    store.addRawItem(RawItem{"mem-trash", "e", "L", toBytes("1"), toBytes("{\"a\":1}")});
    store.updateRawItem(RawItem{"mem-trash", "e", std::nullopt, toBytes("2"), std::nullopt});
    EXPECT_EQ(store.rawItem("mem-trash", "e"),
              (RawItem{"mem-trash", "e", "L", toBytes("2"), std::nullopt}));
    // Services of any name are kept as given, not only the two known ones.
    store.addRawItem(RawItem{"elsewhere", "x", std::nullopt, toBytes("v"), toBytes("raw")});
    EXPECT_EQ(store.rawItem("elsewhere", "x")->generic, toBytes("raw"));
}

// An undecodable attribute resets the settings to their defaults instead of keeping position 7 or
// failing. The value given for a marker is dropped too, and updating a marker that doesn't exist
// is refused.
TEST_F(InMemoryStoreTest, MarkerUpdatesThatDoNotDecodeDropTheSettings) {
    store.createProject("p");
    store.setProjectMetadata({7.0, std::nullopt}, "p");
    store.updateRawItem(RawItem{"mem.p", marker, std::nullopt, toBytes("ignored"), toBytes("[")});
    EXPECT_EQ(store.projectMetadata("p"), ProjectMetadata{});
    EXPECT_THAT(store.rawItem("mem.p", marker)->value, IsEmpty());
    expectRefused(
        store,
        [&] {
            store.updateRawItem(RawItem{"mem.q", marker, std::nullopt, {}, std::nullopt});
        },
        StoreError::secretNotFound(marker));
}

// Without its marker, a project exists only through its entry in the store. Moving the last secret
// away leaves that entry, so "p" stays listed while empty. A later deleteSecret ends the project,
// even though the name it gets matches no secret.
TEST_F(InMemoryStoreTest, AProjectWithoutMarkerOutlivesAMoveOfItsLastSecret) {
    store.createProject("p");
    store.saveSecret(text("p", "A", "v"));
    store.deleteRawItem("mem.p", marker);

    store.moveSecret("p", "A", "shared", "A");
    EXPECT_THAT(store.listProjects(), ElementsAre("shared", "p"));
    EXPECT_THAT(store.listSecrets("p"), IsEmpty());
    store.deleteSecret("p", "ANYTHING");
    EXPECT_THAT(store.listProjects(), ElementsAre("shared"));
}

// Deleting raw items one by one behaves like the move: the emptied project stays listed with no
// items.
TEST_F(InMemoryStoreTest, AProjectWithoutMarkerOutlivesARawDeleteOfItsLastSecret) {
    store.createProject("p");
    store.saveSecret(text("p", "A", "v"));
    store.deleteRawItem("mem.p", marker);
    store.deleteRawItem("mem.p", "A");
    EXPECT_THAT(store.listProjects(), ElementsAre("shared", "p"));
    EXPECT_THAT(store.rawItems("mem.p"), IsEmpty());
}

// The settings go with the marker, but the remaining secret keeps the project alive. Position 1 is
// gone and only A is left among the accounts.
TEST_F(InMemoryStoreTest, DeletingTheMarkerOfAProjectWithSecretsKeepsItWithoutSettings) {
    store.createProject("p");
    store.saveSecret(text("p", "A", "v"));
    store.setProjectMetadata({1.0, std::nullopt}, "p");
    store.deleteRawItem("mem.p", marker);
    EXPECT_THAT(store.listProjects(), ElementsAre("shared", "p"));
    EXPECT_EQ(store.projectMetadata("p"), ProjectMetadata{});
    EXPECT_THAT(store.accounts("mem.p"), ElementsAre("A"));
}

// Source and target are the same here, yet the move must still look for the secret and can't
// simply return early.
TEST_F(InMemoryStoreTest, MovingAMissingSecretToItsOwnPlaceFails) {
    store.createProject("p");
    expectRefused(
        store, [&] { store.moveSecret("p", "A", "p", "A"); }, StoreError::secretNotFound("A"));
}

// The store adds no dates of its own on saving. A secret saved without them is listed without
// them.
TEST_F(InMemoryStoreTest, SummariesCarryOnlyTheMetadataDates) {
    store.saveSecret(text("shared", "A", "v"));
    auto summaries = store.listSecrets("shared");
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].added, std::nullopt);
    EXPECT_EQ(summaries[0].modified, std::nullopt);
    EXPECT_EQ(store.rawItem("mem.shared", "A")->label, std::nullopt);
}

// Project b has no secrets, so deleting its marker ends it and frees the name. The renamed project
// must start with its own empty settings, not the position 5 once stored under b.
TEST_F(InMemoryStoreTest, RenameKeepsNoStaleSettingsOfTheNewName) {
    store.createProject("a");
    store.createProject("b");
    store.setProjectMetadata({5.0, std::nullopt}, "b");
    store.deleteRawItem("mem.b", marker); // b ends, with its settings
    store.renameProject("a", "b");
    EXPECT_EQ(store.projectMetadata("b"), ProjectMetadata{});
}

// Saving doesn't merge: the kind and note of the old item give way to the defaults of the new
// secret.
TEST_F(InMemoryStoreTest, SaveReplacesTheWholeSecret) {
    store.addRawItem(RawItem{"mem.shared", "A", std::nullopt, toBytes("1"),
                             toBytes(R"({"kind":"file","note":"old"})")});
    store.saveSecret(text("shared", "A", "2"));
    EXPECT_EQ(store.secret("shared", "A")->metadata, SecretMetadata{});
}

TEST_F(InMemoryStoreTest, NamesAreComparedInTheirComposedForm) {
    // The same visible word in two encodings: "e" followed by U+0301, and the single character
    // U+00E9. As plain bytes they differ, so they only meet if the store normalizes names.
    const std::string decomposed = "cafe\u0301", composed = "caf\u00e9";
    store.addRawItem(RawItem{"mem." + decomposed, marker, std::nullopt, {}, std::nullopt});
    store.addRawItem(RawItem{"mem." + decomposed, "X", std::nullopt, toBytes("v"), std::nullopt});
    EXPECT_EQ(store.listSecrets(composed).size(), 1u);
    EXPECT_EQ(store.secret(composed, "X")->value, toBytes("v"));
    // Both spellings are one project, so a marker for the composed name collides with the one
    // already there.
    expectRefused(
        store,
        [&] {
            store.addRawItem(RawItem{"mem." + composed, marker, std::nullopt, {}, std::nullopt});
        },
        StoreError::secretExists(marker));
}

} // namespace
