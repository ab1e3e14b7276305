/*
 * Checks that any store plugged in through the parameter works under SafeStore, which keeps a copy
 * in Recently Deleted before it overwrites or deletes a secret. Operations under test go through
 * `safe`, which reaches the real store by way of `intercepting`. Tests set that wrapper's hooks to
 * spoil a read, make a call fail or slip in a change from elsewhere at an exact step. Setup and
 * checks mostly use `store` directly, past the hooks, so they see what is really stored. The tests
 * go from single secrets through failures and listing to deleting whole projects.
 */
#include "tests/support/SafeStoreContract.h"
#include "tests/support/SafeStoreContractHelpers.h"

#include "core/store/Project.h"
#include "core/store/ProjectMetadata.h"
#include "core/store/StoreError.h"
#include "core/store/TrashError.h"
#include "core/store/TrashRecord.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace orrindel::testsupport {

// TEST_P registers its tests while static objects are initialised, which nothing refers to by
// name. A call to this function makes the linker take this object file out of a static library,
// and the call inside pulls in the file that defines the other anchor in the same way.
int safeStoreContractAnchor() {
    return safeStoreContractRestoresAnchor();
}

// Each test gets a store of its own from the factory. The assertions stop the set-up early, so a
// null or already filled store is reported here and not as a puzzling failure further on.
void SafeStoreContract::SetUp() {
    store = std::shared_ptr<SecretStore>(GetParam().make());
    ASSERT_TRUE(store);
    // An empty store still lists "shared", so that one name is what empty means here, and tests
    // that list projects count it in.
    ASSERT_EQ(store->listProjects(), std::vector<std::string>{"shared"})
        << "the factory must give an empty store";
    intercepting = std::make_shared<InterceptingStore>(store);
    // The lambda reads the fixture's `clock` at each call, so a test moves time on just by
    // assigning to `clock`. It captures `this`, so `safe` must not be used after the fixture is
    // gone.
    safe = SafeStore{intercepting, [this] { return clock; }};
}

// Lets go from the outside in: `safe` uses the wrapper, and the wrapper uses the store. Hooks that
// captured a test's local variables are not called after this through `safe`.
void SafeStoreContract::TearDown() {
    safe = SafeStore{};
    intercepting.reset();
    store.reset();
}

// Reads from `store` itself, so hooks don't colour the answer. A secret that isn't there gives
// "<missing>", which lets a test compare strings without first checking an optional.
std::string SafeStoreContract::valueOf(const std::string& project, const std::string& name) {
    auto s = store->secret(project, name);
    return s ? toString(s->value) : "<missing>";
}

// Plants a record in the trash without going through SafeStore, so that tests can store records it
// would not write itself. The entry returned is decoded from the item as read back, not from
// `record`, so it shows what the store really kept.
TrashEntry SafeStoreContract::addTrashRecord(const std::string& id, const TrashRecord& record,
                                             const std::string& value) {
    store->addRawItem(RawItem{store->trashService(), id,
                              "Orrindel Recently Deleted " + record.project + " " + record.name,
                              toBytes(value), toBytes(record.encode())});
    return TrashEntry::fromAttributes(
        RawAttributes::of(*store->rawItem(store->trashService(), id)));
}

// A well-formed record of a deleted secret: the original account equals the name and the original
// service is the project's own. Tests start from it and break one field at a time, so keep it
// valid or those cases would fail for the wrong reason.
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

// The positions are 3, 1 and 2, so the manual order is B, C, A and differs from the order by name.
// A restore that lost the positions or the sort setting would therefore show. Only B has a note.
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

// GoogleTest reports a parameterized suite that is never instantiated as a failure. This line
// allows it, so a program may link these tests without supplying a store for them.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SafeStoreContract);

namespace {

// ---- Saving and deleting one secret

TEST_P(SafeStoreContract, SavingANewValueKeepsTheReplacedOneAndRestoringSwapsThemBack) {
    // The first save has nothing to replace, so it returns no entry and the trash stays empty.
    store->createProject("web");
    EXPECT_FALSE(safe.saveSecret(textSecret("web", "A", "1")));
    EXPECT_THAT(store->rawItems(store->trashService()), IsEmpty());
    // Taken before the second save, because the entry must describe the replaced item exactly as
    // it was stored, attributes included.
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
    // Restoring over an existing secret is itself a replacement: "1" comes back, and the "2" it
    // pushes out goes to the trash under a new id. The old entry is used up, so one entry is left
    // and not two.
    safe.restoreReplacing(*entry);
    EXPECT_EQ(toString(store->secret("web", "A")->value), "1");
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NE(listed[0].id, entry->id);
    EXPECT_EQ(listed[0].reason, TrashEntry::Reason::replaced);
    EXPECT_EQ(toString(safe.storedValue(listed[0])), "2");
}

// Only a change of value or kind is worth a copy. Here the bytes and the kind stay as they were,
// so the position, note, tags and flag are written in place and no entry is returned.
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

// The bytes are equal, but text turned into a file counts as a replacement. Comparing values alone
// would lose the old item without a copy.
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
    // The value is read from the trash while the secret itself is gone, so it can only come from
    // the copy.
    EXPECT_EQ(toString(safe.storedValue(entry)), "s3cr3t");
    testsupport::expectRefused(
        *store, [&] { safe.deleteSecret("web", "API_KEY"); },
        StoreError::secretNotFound("API_KEY"));

    // Compares the whole secret, position and note included, and expects the entry to leave the
    // trash once it is restored.
    safe.restore(entry);
    EXPECT_EQ(store->secret("web", "API_KEY"), secret);
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
}

// `marker` is the account of the project's own settings item, so it must never be taken as the
// name of a secret: deleting or saving under it would hit the settings.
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
        // Changes only what the caller of the read receives; the stored item keeps its good
        // details. The kind is one the code doesn't know, so both delete and save must refuse,
        // since neither could tell what it was about to discard.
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
    // Runs once with a damaged value and once with damaged attributes, because the check of a copy
    // has to compare both. In each round delete and save are tried, as both make a copy first.
    for (bool corruptValue : {true, false}) {
        intercepting->afterRawItem = [&](const std::string& service, const std::string&,
                                         std::optional<RawItem>& found) {
            // Reads of the secret itself pass untouched; only the read-back from the trash is
            // spoiled.
            if (!found || service != store->trashService())
                return;
            auto& bytes = corruptValue ? found->value : *found->generic;
            // Flips the lowest bit of the last byte, so the length stays the same and only a
            // comparison of the contents notices. The value "1" reads back as "0".
            bytes.back() ^= 0x01;
        };
        expectTrashRefusal(
            *store, [&] { safe.deleteSecret("web", "A"); }, TrashError::notVerified("A"));
        expectTrashRefusal(
            *store, [&] { safe.saveSecret(textSecret("web", "A", "2")); },
            TrashError::notVerified("A"));
    }
    // The failed copies must be gone again, or four attempts would have left four entries.
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
    EXPECT_EQ(toString(store->secret("web", "A")->value), "1");
}

TEST_P(SafeStoreContract, ASecretChangedBetweenCopyAndDeleteIsKeptWithItsCopy) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    // Runs between the making of the copy and the delete. The write goes straight to `store`, as
    // one from another computer would, so it makes no trash copy of its own.
    intercepting->afterAddRawItem = [&](const RawItem& item) {
        if (item.service == store->trashService())
            store->saveSecret(textSecret("web", "A", "from elsewhere"));
    };
    // Caught by hand and not with EXPECT_THROW, because the message shown to the user is checked
    // word for word as well as the error.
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
    // The copy stays here, unlike after a plain failure: it holds "1", a value that is no longer
    // stored anywhere else.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(toString(safe.storedValue(listed[0])), "1");
}

// When the write fails and the secret is still as it was, the copy has no use and would only
// clutter the list, so it is taken back. The store's own error reaches the caller unchanged.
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
    // These attributes can't be decoded, so nothing but the id is known about the item.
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

    // With no name to show, the error speaks of "This item". Reading and restoring are refused,
    // while deleting needs only the id and goes through.
    testsupport::expectRefused(
        *store, [&] { safe.storedValue(unreadable); }, StoreError::unreadableMetadata("This item"));
    testsupport::expectRefused(
        *store, [&] { safe.restore(unreadable); }, StoreError::unreadableMetadata("This item"));
    safe.deleteNow(unreadable);
    EXPECT_EQ(safe.recentlyDeleted(), std::vector<TrashEntry>{readable});
}

// A record can decode well and still point nowhere sensible. Each case changes one valid record
// for A in web so that its service, account, project, name and kind no longer fit together.
TEST_P(SafeStoreContract, RecordsThatNameNoPlaceToGoBackToListAsUnreadable) {
    struct Case {
        const char* why;
        std::function<void(TrashRecord&)> change;
    };
    const Case cases[] = {
        {"another service", [&](TrashRecord& r) { r.original.service = store->service("api"); }},
        {"invalid project", [](TrashRecord& r) { r.project = "Web"; }},
        {"secret record without a name", [](TrashRecord& r) { r.name = r.original.account = ""; }},
        {"secret record under the project's own item",
         [](TrashRecord& r) { r.name = r.original.account = marker; }},
        {"name isn't the account", [](TrashRecord& r) { r.name = "B"; }},
        {"project record for a secret's account",
         [](TrashRecord& r) { r.kind = TrashEntry::Kind::project; }},
        {"project record named otherwise",
         [&](TrashRecord& r) {
             // A project record must be stored under `marker` and carry the project's name. The
             // account is right here, but the name is still "A" and not "web".
             r.kind = TrashEntry::Kind::project;
             r.original.account = marker;
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        TrashRecord record = secretRecord("web", "A");
        c.change(record);
        // The seven cases use the last digits 0 to 6. From an eleventh case on, the number would
        // have two digits and the id would be one character too long.
        const std::string id = "00000000-0000-4000-8000-00000000000" + std::to_string(n++);
        TrashEntry entry = addTrashRecord(id, record);
        // Decoding by itself finds nothing wrong; it is the listing that checks where the record
        // would go back to and shows it as unreadable.
        EXPECT_TRUE(entry.isReadable) << c.why;
        EXPECT_EQ(safe.recentlyDeleted(), std::vector<TrashEntry>{TrashEntry::unreadable(id)})
            << c.why;
        // Clears the trash for the next case, whose listing is expected to hold a single entry.
        safe.deleteNow(entry);
    }
    // The counterpart to the cases above: kind, account and name all agree, so the same listing
    // accepts it. Without this, a listing that refused every project record would pass.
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
    // Handed out in the order of the deletions, so A gets the id ending in 3, B the one in 1 and C
    // the one in 2. `at` throws if a fourth id is asked for.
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
    // C is from a later second and comes first. A and B share one, so the id decides, and B's 1
    // goes before A's 3.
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

    // Puts another record under an id the test already holds an entry for. The entry in hand no
    // longer matches what is stored, so reading through it must fail and not return "other".
    TrashRecord other = secretRecord("web", "B");
    other.reason = TrashEntry::Reason::replaced;
    store->updateRawItem(RawItem{store->trashService(), rewritten.id, std::nullopt,
                                 toBytes("other"), toBytes(other.encode())});
    testsupport::expectRefused(
        *store, [&] { safe.storedValue(rewritten); }, StoreError::unreadableMetadata("This item"));
    // An empty list deletes nothing; it doesn't mean the whole trash. The rewritten item is still
    // there afterwards.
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
    // Fails for B's entry alone. A's is already missing, which counts as deleted, so the run gets
    // past it, stops at B and never tries C.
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
    // The same list can be used again after a failure, even though A's entry is long gone.
    safe.deleteAllNow(entries);
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
}

// ---- Project deletion

TEST_P(SafeStoreContract, DeletingAProjectIsOneBatchThatRestoresWhole) {
    makeWebProject();
    const auto before = snapshot(*store);

    ProjectDeletion deletion = safe.deleteProject("web");
    // Counts the secrets only. The project's settings item is kept as well, which makes the four
    // entries expected below.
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
    // The order in which a batch is restored is no part of the contract, so the names are sorted
    // before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("A", "B", "C"));
    EXPECT_THAT(restored.taken, IsEmpty());
    EXPECT_THAT(restored.failed, IsEmpty());
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
    EXPECT_EQ(store->projectMetadata("web"),
              (ProjectMetadata{7.0, SecretSort{SecretSort::Key::manual, false}}));
    EXPECT_EQ(store->secret("web", "B"), textSecret("web", "B", "bravo", positioned(1, "second")));
    // The strictest check: deleting and restoring must leave the store as the earlier snapshot
    // shows it, with nothing lost and nothing left over.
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
    // Counts the copies as they reach the trash, so the other hook knows when the third has been
    // written.
    intercepting->afterAddRawItem = [&](const RawItem& item) {
        if (item.service == store->trashService())
            ++copies;
    };
    intercepting->afterRawItem = [&](const std::string& service, const std::string&,
                                     std::optional<RawItem>& found) {
        // The first two copies read back well; from the third on, each read gains a byte. The
        // error names C, so copies are expected in order of name: by position, A would be third.
        if (found && service == store->trashService() && copies == 3)
            found->value.push_back('!');
    };
    expectTrashRefusal(
        *store, [&] { safe.deleteProject("web"); }, TrashError::notVerified("C"));
}

TEST_P(SafeStoreContract, AProjectWithoutASettingsItemIsKeptAsASubstitute) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    // Without its settings item the project is still listed, because it holds a secret. Deleting
    // it then finds no such item to copy.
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
        // The test for D makes this happen once, since the hook itself adds D. It asks `store` and
        // not the wrapper, which would run the hook again.
        if (service != store->service("web") || account != "B" || store->secret("web", "D"))
            return;
        store->addSecret(textSecret("web", "D", "new"));
        store->saveSecret(textSecret("web", "B", "changed"));
        // The item was read before the hook ran, so it is fetched again. Otherwise the caller
        // would still see the old B and take it for unchanged.
        found = store->rawItem(service, account);
    };
    ProjectDeletion deletion = safe.deleteProject("web");
    EXPECT_EQ(deletion.archived, 2);
    EXPECT_THAT(deletion.keptChanged, ElementsAre("B"));
    EXPECT_THAT(deletion.keptArrived, ElementsAre("D"));
    EXPECT_TRUE(deletion.projectKept);
    EXPECT_EQ(valueOf("web", "B"), "changed");
    // Copies of A, B and C and of the settings item. B's older value stays in the trash although B
    // was kept, as does the project's entry.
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
        // The 2 stands for A and C, which were deleted; the text of the store's own error is
        // carried along.
        EXPECT_EQ(error, TrashError::projectPartlyDeleted(
                             "web", 2, 0, StoreError::unavailable("test").message()));
    }
    EXPECT_THAT(namesOf(store->listSecrets("web")), ElementsAre("B"));
    // Nothing is taken back once secrets have been deleted: all three copies and the project's
    // entry stay, so A and C can still be restored.
    EXPECT_EQ(safe.recentlyDeleted().size(), 4u);
}

} // namespace
