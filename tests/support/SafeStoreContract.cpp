#include "tests/support/SafeStoreContract.h"

#include "core/store/Project.h"
#include "core/store/ProjectMetadata.h"
#include "core/store/StoreError.h"
#include "core/store/TrashError.h"
#include "core/store/TrashRecord.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace orrindel::testsupport {

int safeStoreContractAnchor() {
    return 0;
}

void SafeStoreContract::SetUp() {
    store = std::shared_ptr<SecretStore>(GetParam().make());
    ASSERT_TRUE(store);
    ASSERT_EQ(store->listProjects(), std::vector<std::string>{"shared"})
        << "the factory must give an empty store";
    intercepting = std::make_shared<InterceptingStore>(store);
    safe = SafeStore{intercepting, [this] { return clock; }};
}

void SafeStoreContract::TearDown() {
    safe = SafeStore{};
    intercepting.reset();
    store.reset();
}

std::string SafeStoreContract::valueOf(const std::string& project, const std::string& name) {
    auto s = store->secret(project, name);
    return s ? toString(s->value) : "<missing>";
}

TrashEntry SafeStoreContract::addTrashRecord(const std::string& id, const TrashRecord& record,
                                             const std::string& value) {
    store->addRawItem(RawItem{store->trashService(), id,
                              "Orrindel Recently Deleted " + record.project + " " + record.name,
                              toBytes(value), toBytes(record.encode())});
    return TrashEntry::fromAttributes(
        RawAttributes::of(*store->rawItem(store->trashService(), id)));
}

TrashRecord SafeStoreContract::secretRecord(const std::string& project, const std::string& name) {
    return TrashRecord{TrashEntry::Kind::secret,
                       {store->service(project), name, std::nullopt,
                        toBytes(encodeSecretMetadata(SecretMetadata{}))},
                       project,
                       name,
                       TrashEntry::Reason::deleted,
                       std::nullopt,
                       Date::fromUnix(1740832496.0)};
}

void SafeStoreContract::makeWebProject() {
    store->createProject("web");
    store->setProjectMetadata(ProjectMetadata{7.0, SecretSort{SecretSort::Key::manual, false}},
                              "web");
    SecretMetadata a, b, c;
    a.position = 3;
    b.position = 1;
    b.note = "second";
    c.position = 2;
    store->addSecret(Secret{"web", "A", toBytes("alpha"), a});
    store->addSecret(Secret{"web", "B", toBytes("bravo"), b});
    store->addSecret(Secret{"web", "C", toBytes("charlie"), c});
}

} // namespace orrindel::testsupport

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SafeStoreContract);

namespace {

using namespace orrindel;
using orrindel::testsupport::snapshot;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string marker(Project::markerAccount);
// 2025-03-01T12:34:56Z: the clock of the fixture without its fraction.
const Date kWholeSecond = Date::fromUnix(1740832496.0);

Secret textSecret(std::string project, std::string name, std::string value,
                  SecretMetadata metadata = {}) {
    return Secret{std::move(project), std::move(name), toBytes(value), std::move(metadata)};
}

SecretMetadata positioned(double position, std::string note = {}) {
    SecretMetadata m;
    m.position = position;
    if (!note.empty())
        m.note = std::move(note);
    return m;
}

std::vector<std::string> namesOf(const std::vector<SecretSummary>& summaries) {
    std::vector<std::string> result;
    for (const auto& s : summaries)
        result.push_back(s.name);
    return result;
}

// Runs operation, expects exactly the TrashError given (case, payload, sentence) and the store
// to look as before.
void expectTrashRefusal(SecretStore& store, const std::function<void()>& operation,
                        const TrashError& expected) {
    auto before = snapshot(store);
    try {
        operation();
        ADD_FAILURE() << "succeeded; expected: " << expected.message();
    } catch (const TrashError& error) {
        EXPECT_EQ(error, expected) << error.message();
        EXPECT_EQ(error.message(), expected.message());
    }
    EXPECT_EQ(snapshot(store), before) << "a refused operation changed the store";
}

// ---- Saving and deleting one secret

TEST_P(SafeStoreContract, SavingANewValueKeepsTheReplacedOneAndRestoringSwapsThemBack) {
    store->createProject("web");
    EXPECT_FALSE(safe.saveSecret(textSecret("web", "A", "1")));
    EXPECT_THAT(store->rawItems(store->trashService()), IsEmpty());
    const auto before = *store->rawItem(store->service("web"), "A");

    auto entry = safe.saveSecret(textSecret("web", "A", "2"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->reason, TrashEntry::Reason::replaced);
    EXPECT_EQ(entry->kind, TrashEntry::Kind::secret);
    EXPECT_EQ(entry->project, "web");
    EXPECT_EQ(entry->name, "A");
    EXPECT_FALSE(entry->batch);
    EXPECT_TRUE(entry->isReadable);
    EXPECT_EQ(entry->original, RawAttributes::of(before));
    EXPECT_EQ(entry->deletedAt, kWholeSecond);
    auto trash = store->rawItems(store->trashService());
    ASSERT_EQ(trash.size(), 1u);
    EXPECT_EQ(trash[0].account, entry->id);
    EXPECT_EQ(trash[0].label, "Orrindel Recently Deleted web A");
    EXPECT_EQ(toString(trash[0].value), "1");
    EXPECT_EQ(safe.recentlyDeleted(), std::vector<TrashEntry>{*entry});
    EXPECT_EQ(toString(store->secret("web", "A")->value), "2");

    clock = Date{clock.sinceReferenceDate + 5};
    safe.restoreReplacing(*entry);
    EXPECT_EQ(toString(store->secret("web", "A")->value), "1");
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NE(listed[0].id, entry->id);
    EXPECT_EQ(listed[0].reason, TrashEntry::Reason::replaced);
    EXPECT_EQ(toString(safe.storedValue(listed[0])), "2");
}

TEST_P(SafeStoreContract, SameBytesWithOtherDetailsOnlyUpdateTheDetails) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    SecretMetadata details = positioned(4, "note");
    details.tags = std::vector<std::string>{"prod"};
    details.hideInAgentOutput = false;
    EXPECT_FALSE(safe.saveSecret(textSecret("web", "A", "1", details)));
    EXPECT_EQ(store->secret("web", "A")->metadata, details);
    EXPECT_THAT(store->rawItems(store->trashService()), IsEmpty());
}

TEST_P(SafeStoreContract, SameBytesAsAnotherKindKeepTheOldOne) {
    store->createProject("web");
    store->addSecret(textSecret("web", "KEY", "bytes"));
    SecretMetadata file;
    file.kind = SecretKind::file;
    file.filename = "key.pem";
    auto entry = safe.saveSecret(textSecret("web", "KEY", "bytes", file));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->reason, TrashEntry::Reason::replaced);
    EXPECT_EQ(store->secret("web", "KEY")->metadata.kind, SecretKind::file);
}

TEST_P(SafeStoreContract, DeletingKeepsACopyThatRestorePutsBack) {
    store->createProject("web");
    const Secret secret = textSecret("web", "API_KEY", "s3cr3t", positioned(2, "n"));
    store->addSecret(secret);

    TrashEntry entry = safe.deleteSecret("web", "API_KEY");
    EXPECT_EQ(entry.reason, TrashEntry::Reason::deleted);
    EXPECT_FALSE(store->secret("web", "API_KEY"));
    EXPECT_EQ(toString(safe.storedValue(entry)), "s3cr3t");
    testsupport::expectRefused(
        *store, [&] { safe.deleteSecret("web", "API_KEY"); },
        StoreError::secretNotFound("API_KEY"));

    safe.restore(entry);
    EXPECT_EQ(store->secret("web", "API_KEY"), secret);
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
}

TEST_P(SafeStoreContract, RefusesTheSettingsAccountAndUnreadableDetailsBeforeWriting) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    testsupport::expectRefused(
        *store, [&] { safe.deleteSecret("web", marker); }, StoreError::invalidName(marker));
    testsupport::expectRefused(
        *store, [&] { safe.saveSecret(textSecret("web", marker, "x")); },
        StoreError::invalidName(marker));

    // Details written by a newer version that this one can't read.
    intercepting->afterRawItem = [](const std::string&, const std::string& account,
                                    std::optional<RawItem>& found) {
        if (found && account == "A")
            found->generic = toBytes(R"({"kind":"hologram"})");
    };
    testsupport::expectRefused(
        *store, [&] { safe.deleteSecret("web", "A"); }, StoreError::unreadableMetadata("A"));
    testsupport::expectRefused(
        *store, [&] { safe.saveSecret(textSecret("web", "A", "2")); },
        StoreError::unreadableMetadata("A"));
}

// ---- Failures leave the data where it was

TEST_P(SafeStoreContract, ACopyThatDoesNotReadBackIdenticalStopsBeforeAnythingChanges) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    for (bool corruptValue : {true, false}) {
        intercepting->afterRawItem = [&](const std::string& service, const std::string&,
                                         std::optional<RawItem>& found) {
            if (!found || service != store->trashService())
                return;
            auto& bytes = corruptValue ? found->value : *found->generic;
            bytes.back() ^= 0x01;
        };
        expectTrashRefusal(
            *store, [&] { safe.deleteSecret("web", "A"); }, TrashError::notVerified("A"));
        expectTrashRefusal(
            *store, [&] { safe.saveSecret(textSecret("web", "A", "2")); },
            TrashError::notVerified("A"));
    }
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
    EXPECT_EQ(toString(store->secret("web", "A")->value), "1");
}

TEST_P(SafeStoreContract, ASecretChangedBetweenCopyAndDeleteIsKeptWithItsCopy) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    intercepting->afterAddRawItem = [&](const RawItem& item) {
        if (item.service == store->trashService())
            store->saveSecret(textSecret("web", "A", "from elsewhere"));
    };
    try {
        safe.deleteSecret("web", "A");
        ADD_FAILURE() << "the delete went through";
    } catch (const TrashError& error) {
        EXPECT_EQ(error, TrashError::changedMeanwhile("A"));
        EXPECT_EQ(std::string(error.what()),
                  "A changed on another computer while Orrindel was changing it. Nothing was "
                  "deleted or overwritten. An extra older copy of A was kept in Recently "
                  "Deleted, where you can remove it. Try again.");
    }
    EXPECT_EQ(toString(store->secret("web", "A")->value), "from elsewhere");
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(toString(safe.storedValue(listed[0])), "1");
}

TEST_P(SafeStoreContract, AChangeThatFailsAndLeftTheSecretAloneRemovesItsCopy) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    intercepting->beforeDeleteSecret = [](const std::string&, const std::string&) {
        throw StoreError::unavailable("test");
    };
    intercepting->beforeSaveSecret = [](const Secret&) { throw StoreError::unavailable("test"); };
    testsupport::expectRefused(
        *store, [&] { safe.deleteSecret("web", "A"); }, StoreError::unavailable("test"));
    testsupport::expectRefused(
        *store, [&] { safe.saveSecret(textSecret("web", "A", "2")); },
        StoreError::unavailable("test"));
}

// ---- Listing and reading Recently Deleted

TEST_P(SafeStoreContract, UnreadableItemsListLastAndCanOnlyBeDeletedForGood) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    store->addRawItem(RawItem{store->trashService(), "00000000-0000-4000-8000-000000000000",
                              "Orrindel Recently Deleted ? ?", toBytes("x"), toBytes("not json")});
    TrashEntry readable = safe.deleteSecret("web", "A");

    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], readable);
    const TrashEntry& unreadable = listed[1];
    EXPECT_EQ(unreadable, TrashEntry::unreadable("00000000-0000-4000-8000-000000000000"));
    EXPECT_EQ(unreadable.project, "");
    EXPECT_EQ(unreadable.name, "");
    EXPECT_FALSE(unreadable.isReadable);

    testsupport::expectRefused(
        *store, [&] { safe.storedValue(unreadable); }, StoreError::unreadableMetadata("This item"));
    testsupport::expectRefused(
        *store, [&] { safe.restore(unreadable); }, StoreError::unreadableMetadata("This item"));
    safe.deleteNow(unreadable);
    EXPECT_EQ(safe.recentlyDeleted(), std::vector<TrashEntry>{readable});
}

TEST_P(SafeStoreContract, RecordsThatNameNoPlaceToGoBackToListAsUnreadable) {
    struct Case {
        const char* why;
        std::function<void(TrashRecord&)> change;
    };
    const Case cases[] = {
        {"another service", [&](TrashRecord& r) { r.original.service = store->service("api"); }},
        {"invalid project", [](TrashRecord& r) { r.project = "Web"; }},
        {"invalid secret name", [](TrashRecord& r) { r.name = r.original.account = "api_key"; }},
        {"name isn't the account", [](TrashRecord& r) { r.name = "B"; }},
        {"project record for a secret's account",
         [](TrashRecord& r) { r.kind = TrashEntry::Kind::project; }},
        {"project record named otherwise",
         [&](TrashRecord& r) {
             r.kind = TrashEntry::Kind::project;
             r.original.account = marker;
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        TrashRecord record = secretRecord("web", "A");
        c.change(record);
        const std::string id = "00000000-0000-4000-8000-00000000000" + std::to_string(n++);
        TrashEntry entry = addTrashRecord(id, record);
        EXPECT_TRUE(entry.isReadable) << c.why;
        EXPECT_EQ(safe.recentlyDeleted(), std::vector<TrashEntry>{TrashEntry::unreadable(id)})
            << c.why;
        safe.deleteNow(entry);
    }
    TrashRecord project = secretRecord("web", "web");
    project.kind = TrashEntry::Kind::project;
    project.original.account = marker;
    TrashEntry entry = addTrashRecord("00000000-0000-4000-8000-00000000000F", project);
    EXPECT_EQ(safe.recentlyDeleted(), std::vector<TrashEntry>{entry});
    EXPECT_TRUE(entry.isReadable);
}

TEST_P(SafeStoreContract, ListingIsNewestFirstThenById) {
    store->createProject("web");
    for (const char* name : {"A", "B", "C"})
        store->addSecret(textSecret("web", name, name));
    std::vector<std::string> ids = {"00000000-0000-4000-8000-000000000003",
                                    "00000000-0000-4000-8000-000000000001",
                                    "00000000-0000-4000-8000-000000000002"};
    std::size_t next = 0;
    safe.newUuid = [&] { return ids.at(next++); };
    safe.deleteSecret("web", "A");
    clock = Date{clock.sinceReferenceDate + 0.5}; // the same whole second
    safe.deleteSecret("web", "B");
    clock = Date{clock.sinceReferenceDate + 1};
    safe.deleteSecret("web", "C");

    std::vector<std::string> order;
    for (const auto& e : safe.recentlyDeleted())
        order.push_back(e.name);
    EXPECT_THAT(order, ElementsAre("C", "B", "A"));
}

TEST_P(SafeStoreContract, AnEntryGoneOrRewrittenElsewhereCannotBeRead) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    store->addSecret(textSecret("web", "B", "2"));
    TrashEntry gone = safe.deleteSecret("web", "A");
    TrashEntry rewritten = safe.deleteSecret("web", "B");

    store->deleteRawItem(store->trashService(), gone.id);
    expectTrashRefusal(
        *store, [&] { safe.storedValue(gone); }, TrashError::entryGone("A"));
    expectTrashRefusal(
        *store, [&] { safe.restore(gone); }, TrashError::entryGone("A"));
    safe.deleteNow(gone); // already gone counts as deleted

    TrashRecord other = secretRecord("web", "B");
    other.reason = TrashEntry::Reason::replaced;
    store->updateRawItem(RawItem{store->trashService(), rewritten.id, std::nullopt,
                                 toBytes("other"), toBytes(other.encode())});
    testsupport::expectRefused(
        *store, [&] { safe.storedValue(rewritten); }, StoreError::unreadableMetadata("This item"));
    safe.deleteAllNow({});
    EXPECT_EQ(safe.recentlyDeleted().size(), 1u);
}

TEST_P(SafeStoreContract, DeleteAllNowStopsAtTheFirstFailure) {
    store->createProject("web");
    for (const char* name : {"A", "B", "C"})
        store->addSecret(textSecret("web", name, name));
    std::vector<TrashEntry> entries;
    for (const char* name : {"A", "B", "C"})
        entries.push_back(safe.deleteSecret("web", name));
    store->deleteRawItem(store->trashService(), entries[0].id);
    intercepting->beforeDeleteRawItem = [&](const std::string&, const std::string& account) {
        if (account == entries[1].id)
            throw StoreError::unavailable("test");
    };
    // A was gone already; B fails, so B and C stay.
    EXPECT_THROW(safe.deleteAllNow(entries), StoreError);
    std::vector<std::string> left;
    for (const auto& e : safe.recentlyDeleted())
        left.push_back(e.name);
    EXPECT_THAT(left, ::testing::UnorderedElementsAre("B", "C"));
    intercepting->beforeDeleteRawItem = nullptr;
    safe.deleteAllNow(entries);
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
}

// ---- Project deletion

TEST_P(SafeStoreContract, DeletingAProjectIsOneBatchThatRestoresWhole) {
    makeWebProject();
    const auto before = snapshot(*store);

    ProjectDeletion deletion = safe.deleteProject("web");
    EXPECT_EQ(deletion.archived, 3);
    EXPECT_THAT(deletion.keptArrived, IsEmpty());
    EXPECT_THAT(deletion.keptChanged, IsEmpty());
    EXPECT_FALSE(deletion.projectKept);
    EXPECT_THAT(store->listProjects(), ElementsAre("shared"));
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 4u);
    for (const auto& entry : listed) {
        EXPECT_EQ(entry.batch, deletion.batch);
        EXPECT_EQ(entry.reason, TrashEntry::Reason::projectDeleted);
        EXPECT_TRUE(entry.isReadable);
    }
    EXPECT_EQ(
        std::count_if(listed.begin(), listed.end(),
                      [](const TrashEntry& e) { return e.kind == TrashEntry::Kind::project; }),
        1);

    BatchRestore restored = safe.restoreBatch(deletion.batch);
    std::vector<std::string> names = restored.restored;
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("A", "B", "C"));
    EXPECT_THAT(restored.taken, IsEmpty());
    EXPECT_THAT(restored.failed, IsEmpty());
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
    EXPECT_EQ(store->projectMetadata("web"),
              (ProjectMetadata{7.0, SecretSort{SecretSort::Key::manual, false}}));
    EXPECT_EQ(store->secret("web", "B"), textSecret("web", "B", "bravo", positioned(1, "second")));
    EXPECT_EQ(snapshot(*store), before);
}

TEST_P(SafeStoreContract, DeletingAProjectIsRefusedBeforeAnythingIsWritten) {
    testsupport::expectRefused(
        *store, [&] { safe.deleteProject("shared"); }, StoreError::sharedIsProtected());
    testsupport::expectRefused(
        *store, [&] { safe.deleteProject("web"); }, StoreError::projectNotFound("web"));
    makeWebProject();
    // A third copy that does not read back: the two before it are removed again.
    int copies = 0;
    intercepting->afterAddRawItem = [&](const RawItem& item) {
        if (item.service == store->trashService())
            ++copies;
    };
    intercepting->afterRawItem = [&](const std::string& service, const std::string&,
                                     std::optional<RawItem>& found) {
        if (found && service == store->trashService() && copies == 3)
            found->value.push_back('!');
    };
    expectTrashRefusal(
        *store, [&] { safe.deleteProject("web"); }, TrashError::notVerified("C"));
}

TEST_P(SafeStoreContract, AProjectWithoutASettingsItemIsKeptAsASubstitute) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    store->deleteRawItem(store->service("web"), marker);
    ASSERT_THAT(store->listProjects(), ElementsAre("shared", "web"));

    ProjectDeletion deletion = safe.deleteProject("web");
    EXPECT_EQ(deletion.archived, 1);
    EXPECT_FALSE(deletion.projectKept);
    auto listed = safe.recentlyDeleted();
    auto project = std::find_if(listed.begin(), listed.end(), [](const TrashEntry& e) {
        return e.kind == TrashEntry::Kind::project;
    });
    ASSERT_NE(project, listed.end());
    EXPECT_EQ(project->original, (RawAttributes{store->service("web"), marker, {}, {}}));
    EXPECT_THAT(safe.storedValue(*project), IsEmpty());

    BatchRestore restored = safe.restoreBatch(deletion.batch);
    EXPECT_THAT(restored.restored, ElementsAre("A"));
    EXPECT_THAT(restored.failed, IsEmpty());
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
    EXPECT_EQ(valueOf("web", "A"), "1");
}

TEST_P(SafeStoreContract, SecretsChangedOrArrivingDuringAProjectDeletionAreKept) {
    makeWebProject();
    // The delete phase's re-read of B: meanwhile B changes and D arrives.
    intercepting->afterRawItem = [&](const std::string& service, const std::string& account,
                                     std::optional<RawItem>& found) {
        if (service != store->service("web") || account != "B" || store->secret("web", "D"))
            return;
        store->addSecret(textSecret("web", "D", "new"));
        store->saveSecret(textSecret("web", "B", "changed"));
        found = store->rawItem(service, account);
    };
    ProjectDeletion deletion = safe.deleteProject("web");
    EXPECT_EQ(deletion.archived, 2);
    EXPECT_THAT(deletion.keptChanged, ElementsAre("B"));
    EXPECT_THAT(deletion.keptArrived, ElementsAre("D"));
    EXPECT_TRUE(deletion.projectKept);
    EXPECT_EQ(valueOf("web", "B"), "changed");
    EXPECT_EQ(safe.recentlyDeleted().size(), 4u);
}

TEST_P(SafeStoreContract, ASecretThatCannotBeDeletedStopsTheProjectPartWay) {
    makeWebProject();
    intercepting->beforeDeleteSecret = [](const std::string&, const std::string& name) {
        if (name == "B")
            throw StoreError::unavailable("test");
    };
    try {
        safe.deleteProject("web");
        ADD_FAILURE() << "the deletion went through";
    } catch (const TrashError& error) {
        EXPECT_EQ(error, TrashError::projectPartlyDeleted(
                             "web", 2, 0, StoreError::unavailable("test").message()));
    }
    EXPECT_THAT(namesOf(store->listSecrets("web")), ElementsAre("B"));
    EXPECT_EQ(safe.recentlyDeleted().size(), 4u);
}

// ---- Restoring

TEST_P(SafeStoreContract, RestoringOverATakenNameChangesNothing) {
    store->createProject("web");
    store->addSecret(textSecret("web", "API_KEY", "old"));
    TrashEntry entry = safe.deleteSecret("web", "API_KEY");
    store->addSecret(textSecret("web", "API_KEY", "new"));
    testsupport::expectRefused(
        *store, [&] { safe.restore(entry); }, StoreError::secretExists("API_KEY"));
    for (const char* name : {"api_key", ""})
        testsupport::expectRefused(
            *store, [&] { safe.restoreAs(entry, name); }, StoreError::invalidName(name));
}

// A run stopped between keeping the copy and deleting or overwriting leaves the secret both in
// place and in Recently Deleted. Restoring that entry puts nothing back twice.
TEST_P(SafeStoreContract, ACopyWhoseSecretIsStillInPlaceRestoresWithoutADuplicate) {
    store->createProject("web");
    const Secret secret = textSecret("web", "API_KEY", "s3cr3t", positioned(2, "n"));
    store->addSecret(secret);
    const RawItem item = *store->rawItem(store->service("web"), "API_KEY");
    using Restore = std::function<void(const TrashEntry&)>;
    const std::vector<std::pair<const char*, Restore>> restores{
        {"restore", [&](const TrashEntry& e) { safe.restore(e); }},
        {"restoreReplacing", [&](const TrashEntry& e) { safe.restoreReplacing(e); }},
    };
    for (TrashEntry::Reason reason : {TrashEntry::Reason::deleted, TrashEntry::Reason::replaced}) {
        for (const auto& [how, restore] : restores) {
            SCOPED_TRACE(std::string(how) + " " + std::string(toString(reason)));
            const TrashEntry entry =
                safe.keepVerifiedCopy(item, "web", "API_KEY", TrashEntry::Kind::secret, reason, {});
            EXPECT_TRUE(safe.isInPlace(entry));
            restore(entry);
            EXPECT_EQ(store->secret("web", "API_KEY"), secret);
            EXPECT_THAT(namesOf(store->listSecrets("web")), ElementsAre("API_KEY"));
            EXPECT_THAT(safe.recentlyDeleted(), IsEmpty()) << "no copy of the same value is added";
        }
    }

    // Another value, or the same value with other details, is no longer the kept secret: a
    // plain restore changes nothing, and replacing keeps the current item first.
    const TrashEntry entry = safe.keepVerifiedCopy(item, "web", "API_KEY", TrashEntry::Kind::secret,
                                                   TrashEntry::Reason::deleted, {});
    store->updateMetadata("web", "API_KEY", positioned(2, "changed"));
    EXPECT_FALSE(safe.isInPlace(entry));
    testsupport::expectRefused(
        *store, [&] { safe.restore(entry); }, StoreError::secretExists("API_KEY"));
    store->updateMetadata("web", "API_KEY", positioned(2, "n"));
    store->saveSecret(textSecret("web", "API_KEY", "other", positioned(2, "n")));
    EXPECT_FALSE(safe.isInPlace(entry));
    testsupport::expectRefused(
        *store, [&] { safe.restore(entry); }, StoreError::secretExists("API_KEY"));
    safe.restoreReplacing(entry);
    EXPECT_EQ(store->secret("web", "API_KEY"), secret);
    const auto kept = safe.recentlyDeleted();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].reason, TrashEntry::Reason::replaced);
    EXPECT_EQ(toString(safe.storedValue(kept[0])), "other");
}

TEST_P(SafeStoreContract, AProjectDeletionThatStoppedAfterItsCopiesRestoresWhole) {
    makeWebProject();
    const auto before = snapshot(*store);
    std::vector<RawItem> items = store->rawItems(store->service("web"));
    // The project's own item first, as the store needs it.
    std::stable_partition(items.begin(), items.end(),
                          [](const RawItem& item) { return item.account == marker; });
    ProjectDeletion deletion = safe.deleteProject("web");
    // As if the run had stopped before deleting anything.
    for (const auto& item : items)
        store->addRawItem(item);
    for (const auto& entry : safe.recentlyDeleted())
        EXPECT_EQ(safe.isInPlace(entry), entry.kind == TrashEntry::Kind::secret) << entry.name;

    BatchRestore restored = safe.restoreBatch(deletion.batch);
    std::vector<std::string> names = restored.restored;
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("A", "B", "C"));
    EXPECT_THAT(restored.taken, IsEmpty());
    EXPECT_THAT(restored.failed, IsEmpty());
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
    EXPECT_EQ(snapshot(*store), before);
}

TEST_P(SafeStoreContract, RestoringUnderAnotherNameKeepsValueAndDetails) {
    store->createProject("web");
    store->addSecret(textSecret("web", "API_KEY", "old", positioned(9, "n")));
    TrashEntry entry = safe.deleteSecret("web", "API_KEY");
    store->addSecret(textSecret("web", "API_KEY", "new"));

    const std::string name = SafeStore::suggestedRestoreName("API_KEY", {"API_KEY"});
    safe.restoreAs(entry, name);
    EXPECT_EQ(store->secret("web", name),
              textSecret("web", "API_KEY_RESTORED", "old", positioned(9, "n")));
    EXPECT_EQ(store->rawItem(store->service("web"), name)->label, "Orrindel web API_KEY_RESTORED");
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
}

TEST_P(SafeStoreContract, ACopyWithoutDetailsCannotReplaceOneWithDetails) {
    store->createProject("web");
    store->addSecret(textSecret("web", "TOKEN", "current"));
    TrashRecord record = secretRecord("web", "TOKEN");
    record.original.generic.reset();
    TrashEntry older = addTrashRecord("00000000-0000-4000-8000-000000000001", record, "older");
    expectTrashRefusal(
        *store, [&] { safe.restoreReplacing(older); }, TrashError::olderCantReplace("TOKEN"));
}

TEST_P(SafeStoreContract, SettingsEntriesRestoreOnlyOverTheSameSettings) {
    store->createProject("web");
    store->setProjectMetadata(ProjectMetadata{1.0, std::nullopt}, "web");
    TrashRecord record = secretRecord("web", "web");
    record.kind = TrashEntry::Kind::project;
    record.original = {store->service("web"), marker, std::nullopt,
                       store->rawItem(store->service("web"), marker)->generic};
    TrashEntry same = addTrashRecord("00000000-0000-4000-8000-000000000001", record, "");
    safe.restore(same);
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());

    store->setProjectMetadata(ProjectMetadata{2.0, std::nullopt}, "web");
    TrashEntry differs = addTrashRecord("00000000-0000-4000-8000-000000000002", record, "");
    testsupport::expectRefused(
        *store, [&] { safe.restoreAs(differs, "WEB"); }, StoreError::invalidName("WEB"));
    expectTrashRefusal(
        *store, [&] { safe.restore(differs); }, TrashError::projectSettingsDiffer("web"));
    safe.restoreReplacing(differs);
    EXPECT_EQ(store->projectMetadata("web"), (ProjectMetadata{1.0, std::nullopt}));
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].kind, TrashEntry::Kind::project);
    EXPECT_EQ(listed[0].reason, TrashEntry::Reason::replaced);
}

TEST_P(SafeStoreContract, SecretsOfADeletedProjectRestoredOneByOneBringTheProjectBack) {
    makeWebProject();
    ProjectDeletion deletion = safe.deleteProject("web");
    auto entryNamed = [&](const std::string& name) {
        for (const auto& e : safe.recentlyDeleted())
            if (e.kind == TrashEntry::Kind::secret && e.name == name)
                return e;
        throw std::runtime_error("no entry for " + name);
    };
    safe.restore(entryNamed("B"));
    EXPECT_EQ(store->projectMetadata("web"),
              (ProjectMetadata{7.0, SecretSort{SecretSort::Key::manual, false}}));
    EXPECT_EQ(safe.recentlyDeleted().size(), 3u);
    safe.restore(entryNamed("A"));
    safe.restoreAs(entryNamed("C"), "C_RESTORED");
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
    EXPECT_THAT(namesOf(store->listSecrets("web")), ElementsAre("A", "B", "C_RESTORED"));
    (void)deletion;
}

TEST_P(SafeStoreContract, ABatchWhoseNameIsTakenKeepsThatEntryAndTheProjectEntry) {
    makeWebProject();
    ProjectDeletion deletion = safe.deleteProject("web");
    store->createProject("web");
    store->addSecret(textSecret("web", "B", "someone else's"));

    BatchRestore restored = safe.restoreBatch(deletion.batch);
    std::vector<std::string> names = restored.restored;
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("A", "C"));
    ASSERT_EQ(restored.taken.size(), 1u);
    EXPECT_EQ(restored.taken[0].name, "B");
    EXPECT_THAT(restored.failed, IsEmpty());
    EXPECT_EQ(valueOf("web", "B"), "someone else's");
    EXPECT_EQ(safe.recentlyDeleted().size(), 2u);

    EXPECT_EQ(safe.restoreBatch("no such batch"), BatchRestore{});
}

TEST_P(SafeStoreContract, ReplacingKeepsTheCurrentItemOnlyForProjectItemsOfTheSamePlace) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    store->addSecret(textSecret("web", "B", "2"));
    const RawItem a = *store->rawItem(store->service("web"), "A");
    RawItem otherAccount = a;
    otherAccount.account = "B";
    testsupport::expectRefused(
        *store, [&] { safe.addToRecentlyDeleted(a, otherAccount); }, StoreError::invalidName("B"));
    RawItem key{store->backupKeyService(), "key", std::nullopt, toBytes("k"), std::nullopt};
    testsupport::expectRefused(
        *store, [&] { safe.addToRecentlyDeleted(key, key); }, StoreError::invalidName("key"));

    RawItem replacement = a;
    replacement.value = toBytes("from backup");
    TrashEntry entry = safe.addToRecentlyDeleted(a, replacement);
    EXPECT_EQ(valueOf("web", "A"), "from backup");
    EXPECT_EQ(toString(safe.storedValue(entry)), "1");
}

TEST_P(SafeStoreContract, ABatchWhoseProjectHasOtherSettingsNowReportsThemAsAConflict) {
    makeWebProject();
    ProjectDeletion deletion = safe.deleteProject("web");
    store->createProject("web");
    store->setProjectMetadata(ProjectMetadata{99.0, std::nullopt}, "web");

    BatchRestore restored = safe.restoreBatch(deletion.batch);
    EXPECT_EQ(restored.restored.size(), 3u);
    ASSERT_EQ(restored.failed.size(), 1u);
    EXPECT_EQ(restored.failed[0],
              (BatchRestore::Failure{"web", TrashError::projectSettingsDiffer("web").message(),
                                     TrashError::projectSettingsDiffer("web")}));
    EXPECT_EQ(store->projectMetadata("web"), (ProjectMetadata{99.0, std::nullopt}));
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].kind, TrashEntry::Kind::project);
}

TEST_P(SafeStoreContract, ASecretOfAProjectDeletedWithoutItsEntryGetsAFreshProject) {
    TrashRecord record = secretRecord("gone", "A");
    record.batch = "BATCH";
    TrashEntry entry = addTrashRecord("00000000-0000-4000-8000-000000000001", record, "v");
    safe.restore(entry);
    EXPECT_EQ(store->projectMetadata("gone"), ProjectMetadata{});
    EXPECT_EQ(valueOf("gone", "A"), "v");
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
}

TEST_P(SafeStoreContract, ACopyThatCannotBeReadBackIsRemovedAndTheReadErrorReported) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    intercepting->afterRawItem = [&](const std::string& service, const std::string&,
                                     std::optional<RawItem>&) {
        if (service == store->trashService())
            throw StoreError::unavailable("test");
    };
    testsupport::expectRefused(
        *store, [&] { safe.deleteSecret("web", "A"); }, StoreError::unavailable("test"));
}

TEST_P(SafeStoreContract, AFailedChangeAfterAnotherWriterKeepsTheCopy) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    intercepting->beforeDeleteSecret = [&](const std::string&, const std::string&) {
        store->saveSecret(textSecret("web", "A", "from elsewhere"));
        throw StoreError::unavailable("test");
    };
    EXPECT_THROW(safe.deleteSecret("web", "A"), StoreError);
    EXPECT_EQ(valueOf("web", "A"), "from elsewhere");
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(toString(safe.storedValue(listed[0])), "1");
}

// ---- What a restore leaves behind when it cannot finish

TEST_P(SafeStoreContract, ARestoreThatDoesNotReadBackEqualKeepsItsEntry) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    TrashEntry entry = safe.deleteSecret("web", "A");
    intercepting->afterRawItem = [&](const std::string& service, const std::string& account,
                                     std::optional<RawItem>& found) {
        if (found && service == store->service("web") && account == "A")
            found->value = toBytes("not what was written");
    };
    try {
        safe.restore(entry);
        ADD_FAILURE() << "the restore reported success";
    } catch (const TrashError& error) {
        EXPECT_EQ(error, TrashError::restoreNotVerified("A", "web"));
    }
    // What was written stays as written, and the copy stays for the user to compare.
    EXPECT_EQ(valueOf("web", "A"), "1");
    EXPECT_EQ(safe.recentlyDeleted(), std::vector<TrashEntry>{entry});
}

TEST_P(SafeStoreContract, ARestoredSecretWhoseEntryCannotBeRemovedSaysSo) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    TrashEntry entry = safe.deleteSecret("web", "A");
    intercepting->beforeDeleteRawItem = [&](const std::string& service, const std::string&) {
        if (service == store->trashService())
            throw StoreError::unavailable("test");
    };
    try {
        safe.restore(entry);
        ADD_FAILURE() << "the restore reported success";
    } catch (const TrashError& error) {
        EXPECT_EQ(error, TrashError::restoredButEntryKept("A", "web"));
    }
    EXPECT_EQ(valueOf("web", "A"), "1");
    EXPECT_EQ(safe.recentlyDeleted(), std::vector<TrashEntry>{entry});
}

TEST_P(SafeStoreContract, ABatchReportsAnEntryItCouldNotRemoveAndKeepsTheProjectEntry) {
    makeWebProject();
    ProjectDeletion deletion = safe.deleteProject("web");
    std::string idOfB;
    for (const auto& e : safe.recentlyDeleted())
        if (e.name == "B")
            idOfB = e.id;
    intercepting->beforeDeleteRawItem = [&](const std::string&, const std::string& account) {
        if (account == idOfB)
            throw StoreError::unavailable("test");
    };
    BatchRestore restored = safe.restoreBatch(deletion.batch);
    std::vector<std::string> names = restored.restored;
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("A", "C"));
    EXPECT_THAT(restored.taken, IsEmpty());
    const std::vector<BatchRestore::Failure> failed{
        {"B", TrashError::restoredButEntryKept("B", "web").message(), std::nullopt}};
    EXPECT_EQ(restored.failed, failed);
    EXPECT_EQ(valueOf("web", "B"), "bravo");
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_THAT(
        (std::vector<TrashEntry::Kind>{listed[0].kind, listed[1].kind}),
        ::testing::UnorderedElementsAre(TrashEntry::Kind::secret, TrashEntry::Kind::project));
}

TEST_P(SafeStoreContract, ABatchWhoseSettingsDoNotReadBackKeepsTheProjectEntry) {
    makeWebProject();
    ProjectDeletion deletion = safe.deleteProject("web");
    intercepting->afterRawItem = [&](const std::string& service, const std::string& account,
                                     std::optional<RawItem>& found) {
        if (found && service == store->service("web") && account == marker)
            found->generic = toBytes(encodeProjectMetadata(ProjectMetadata{1.0, std::nullopt}));
    };
    BatchRestore restored = safe.restoreBatch(deletion.batch);
    EXPECT_EQ(restored.restored.size(), 3u);
    const std::vector<BatchRestore::Failure> failed{
        {"web", TrashError::projectRecordNotVerified("web").message(),
         TrashError::projectRecordNotVerified("web")}};
    EXPECT_EQ(restored.failed, failed);
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].kind, TrashEntry::Kind::project);
}

TEST_P(SafeStoreContract, ASettingsEntryWhoseSettingsDoNotReadBackIsKept) {
    makeWebProject();
    safe.deleteProject("web");
    std::optional<TrashEntry> projectEntry;
    for (const auto& e : safe.recentlyDeleted())
        if (e.kind == TrashEntry::Kind::project)
            projectEntry = e;
    ASSERT_TRUE(projectEntry);
    intercepting->afterRawItem = [&](const std::string& service, const std::string& account,
                                     std::optional<RawItem>& found) {
        if (found && service == store->service("web") && account == marker)
            found->generic = toBytes(encodeProjectMetadata(ProjectMetadata{1.0, std::nullopt}));
    };
    try {
        safe.restore(*projectEntry);
        ADD_FAILURE() << "the restore reported success";
    } catch (const TrashError& error) {
        EXPECT_EQ(error, TrashError::projectRecordNotVerified("web"));
    }
    intercepting->afterRawItem = nullptr;
    bool kept = false;
    for (const auto& e : safe.recentlyDeleted())
        kept = kept || (e.kind == TrashEntry::Kind::project && e.id == projectEntry->id);
    EXPECT_TRUE(kept);
}

TEST_P(SafeStoreContract, ASecretRestoredWhileItsProjectAppearsElsewhereJoinsThatProject) {
    makeWebProject();
    ProjectDeletion deletion = safe.deleteProject("web");
    std::string projectEntryId;
    for (const auto& e : safe.recentlyDeleted())
        if (e.kind == TrashEntry::Kind::project)
            projectEntryId = e.id;
    TrashEntry entryOfA;
    for (const auto& e : safe.recentlyDeleted())
        if (e.name == "A")
            entryOfA = e;
    // Another computer creates the project while the kept settings are being read.
    intercepting->afterRawItem = [&](const std::string& service, const std::string& account,
                                     std::optional<RawItem>&) {
        if (service == store->trashService() && account == projectEntryId &&
            store->listProjects().size() == 1)
            store->createProject("web");
    };
    safe.restore(entryOfA);
    EXPECT_EQ(valueOf("web", "A"), "alpha");
    EXPECT_EQ(store->projectMetadata("web"), ProjectMetadata{});
    (void)deletion;
}

// ---- Project deletion meeting other writers

TEST_P(SafeStoreContract, AProjectHoldingOnlyItsSettingsLeavesOneEntry) {
    store->createProject("web");
    store->setProjectMetadata(ProjectMetadata{3.0, std::nullopt}, "web");
    ProjectDeletion deletion = safe.deleteProject("web");
    EXPECT_EQ(deletion, (ProjectDeletion{deletion.batch, 0, {}, {}, false}));
    EXPECT_THAT(store->listProjects(), ElementsAre("shared"));
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].kind, TrashEntry::Kind::project);
    EXPECT_EQ(listed[0].name, "web");
    EXPECT_THAT(safe.storedValue(listed[0]), IsEmpty());

    BatchRestore restored = safe.restoreBatch(deletion.batch);
    EXPECT_EQ(restored, BatchRestore{});
    EXPECT_EQ(store->projectMetadata("web"), (ProjectMetadata{3.0, std::nullopt}));
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
}

TEST_P(SafeStoreContract, ASecretDeletedElsewhereDuringAProjectDeletionCountsAsChanged) {
    makeWebProject();
    intercepting->afterRawItem = [&](const std::string& service, const std::string& account,
                                     std::optional<RawItem>& found) {
        if (service == store->service("web") && account == "B" && found) {
            store->deleteSecret("web", "B");
            found.reset();
        }
    };
    ProjectDeletion deletion = safe.deleteProject("web");
    EXPECT_EQ(deletion.archived, 2);
    EXPECT_THAT(deletion.keptChanged, ElementsAre("B"));
    EXPECT_THAT(deletion.keptArrived, IsEmpty());
    EXPECT_FALSE(deletion.projectKept);
    EXPECT_THAT(store->listProjects(), ElementsAre("shared"));
    EXPECT_EQ(safe.recentlyDeleted().size(), 4u);
}

TEST_P(SafeStoreContract, SettingsChangedElsewhereDuringAProjectDeletionKeepTheProject) {
    makeWebProject();
    intercepting->afterRawItem = [&](const std::string& service, const std::string& account,
                                     std::optional<RawItem>& found) {
        if (service == store->service("web") && account == marker && found) {
            store->setProjectMetadata(ProjectMetadata{8.0, std::nullopt}, "web");
            found = store->rawItem(service, account);
        }
    };
    ProjectDeletion deletion = safe.deleteProject("web");
    EXPECT_EQ(deletion.archived, 3);
    EXPECT_TRUE(deletion.projectKept);
    EXPECT_EQ(store->projectMetadata("web"), (ProjectMetadata{8.0, std::nullopt}));
    EXPECT_THAT(store->listSecrets("web"), IsEmpty());
}

TEST_P(SafeStoreContract, SettingsGoneJustBeforeTheirDeletionCountAsDeleted) {
    makeWebProject();
    intercepting->beforeDeleteRawItem = [&](const std::string& service,
                                            const std::string& account) {
        if (service == store->service("web") && account == marker)
            store->deleteRawItem(service, account);
    };
    ProjectDeletion deletion = safe.deleteProject("web");
    EXPECT_EQ(deletion.archived, 3);
    EXPECT_FALSE(deletion.projectKept);
    EXPECT_THAT(store->listProjects(), ElementsAre("shared"));
}

// ---- More of what the copy rules promise

TEST_P(SafeStoreContract, ASecretWithoutDetailsCountsAsTextAndIsDeletedWithItsCopy) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    // As an item written without a generic attribute would read, whatever the store.
    intercepting->afterRawItem = [&](const std::string& service, const std::string& account,
                                     std::optional<RawItem>& found) {
        if (found && service == store->service("web") && account == "A")
            found->generic.reset();
    };
    TrashEntry entry = safe.deleteSecret("web", "A");
    EXPECT_FALSE(store->secret("web", "A"));
    ASSERT_TRUE(entry.original);
    EXPECT_FALSE(entry.original->generic);
    EXPECT_EQ(toString(safe.storedValue(entry)), "1");
}

TEST_P(SafeStoreContract, ACopyThatIsGoneWhenReadBackIsNotVerified) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    intercepting->afterRawItem = [&](const std::string& service, const std::string&,
                                     std::optional<RawItem>& found) {
        if (service == store->trashService())
            found.reset();
    };
    expectTrashRefusal(
        *store, [&] { safe.deleteSecret("web", "A"); }, TrashError::notVerified("A"));
    expectTrashRefusal(
        *store, [&] { safe.saveSecret(textSecret("web", "A", "2")); },
        TrashError::notVerified("A"));
}

TEST_P(SafeStoreContract, AProjectWithUnreadableDetailsIsRefusedBeforeAnythingIsWritten) {
    makeWebProject();
    intercepting->afterRawItems = [&](const std::string& service, std::vector<RawItem>& found) {
        if (service != store->service("web"))
            return;
        for (auto& item : found)
            if (item.account == "B")
                item.generic = toBytes(R"({"kind":"hologram"})");
    };
    testsupport::expectRefused(
        *store, [&] { safe.deleteProject("web"); }, StoreError::unreadableMetadata("B"));
}

TEST_P(SafeStoreContract, AnUnreadableItemGoesToRecentlyDeletedWithAVerifiedCopy) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "alpha"));
    store->addRawItem({store->service("web"), "", std::nullopt, toBytes("blank"), {}});
    store->addRawItem({store->service("UPPER"), marker, std::nullopt, {}, toBytes("{}")});
    store->addRawItem({store->service("UPPER"), "TOKEN", std::nullopt, toBytes("upper"), {}});

    for (const auto& item : store->unreadableItems()) {
        SCOPED_TRACE(item.attributes.service + " " + item.attributes.account);
        auto kept = store->unreadableItem(item);
        ASSERT_TRUE(kept);
        TrashEntry entry = safe.removeUnreadable(item);
        EXPECT_FALSE(store->unreadableItem(item));
        auto copy = store->rawItem(store->trashService(), entry.id);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->value, kept->value);
        ASSERT_TRUE(entry.original);
        EXPECT_EQ(entry.original->service, item.attributes.service);
        EXPECT_EQ(entry.original->account, item.attributes.account);
    }
    EXPECT_THAT(store->unreadableItems(), IsEmpty());
    EXPECT_EQ(valueOf("web", "A"), "alpha");
    // None of them names a place it could go back to.
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 3u);
    for (const auto& entry : listed)
        EXPECT_FALSE(entry.isReadable) << entry.id;
}

TEST_P(SafeStoreContract, AnUnreadableItemThatChangedMeanwhileStaysWithItsCopy) {
    store->createProject("web");
    store->addRawItem({store->service("web"), "", std::nullopt, toBytes("blank"), {}});
    const UnreadableItem item = store->unreadableItems().at(0);
    int reads = 0;
    intercepting->afterRawItem = [&](const std::string& service, const std::string&,
                                     std::optional<RawItem>& found) {
        if (service == store->trashService() && ++reads == 1)
            store->updateRawItem({item.attributes.service, "", std::nullopt, toBytes("newer"), {}});
        (void)found;
    };
    try {
        safe.removeUnreadable(item);
        ADD_FAILURE() << "removed an item that changed";
    } catch (const TrashError& error) {
        EXPECT_EQ(error, TrashError::changedMeanwhile("This item"));
    }
    EXPECT_EQ(toString(store->unreadableItem(item)->value), "newer");
    auto trash = store->rawItems(store->trashService());
    ASSERT_EQ(trash.size(), 1u);
    EXPECT_EQ(toString(trash.front().value), "blank");
}

} // namespace
