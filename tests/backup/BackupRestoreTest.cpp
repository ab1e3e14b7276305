/*
 * Runs the restore of a backup against two kinds of store, in memory and a test keychain, and
 * checks both the reported outcome and what the store really holds afterwards. The usual path is
 * to build records, wrap them in a snapshot, compare that snapshot with the store, then restore a
 * set of selected record ids using the comparison. Faults and races are staged by wrapping the
 * fixture's store in an intercepting one, while checks on the result read the inner store
 * directly. Several tests depend on when the comparison is taken, because a restore has to cope
 * with a store that changed after it.
 */
#include "core/backup/BackupRestore.h"
#include "core/backup/BackupCrypto.h"
#include "core/backup/BackupError.h"
#include "core/store/InMemoryStore.h"
#include "core/store/StoreError.h"
#include "core/store/TrashEntry.h"

#include "tests/backup/BackupTestSupport.h"
#include "tests/backup/RestoreFixture.h"
#include "tests/platform/TestKeychain.h"
#include "tests/support/InterceptingStore.h"
#include "tests/support/StoreContract.h"

#include <gtest/gtest.h>

using namespace orrindel;
using namespace orrindel::testing;
using orrindel::testsupport::InterceptingStore;
using orrindel::testsupport::StoreFactory;
using Outcome = BackupRestore::Outcome;
using Strings = std::vector<std::string>;

namespace {

// Refuses to create one project, as a keyring that fails part way would.
class RefusingProjectStore : public InterceptingStore {
  public:
    using InterceptingStore::InterceptingStore;
    // Throws before delegating, so the inner store never sees the refused project; other names
    // pass straight through.
    void createProject(const std::string& project) override {
        if (project == "broken")
            throw StoreError::unavailable("refused");
        InterceptingStore::createProject(project);
    }
};

// GoogleTest builds a new fixture object for each test, so no test sees items left in the store by
// another. The members are initialised in declaration order: store has to come first, because safe
// and make are both built from it.
class BackupRestoreTest : public ::testing::TestWithParam<StoreFactory> {
  protected:
    // The parameter is already set when the fixture is constructed, which is why GetParam() can be
    // used in a member initialiser.
    std::shared_ptr<SecretStore> store{GetParam().make()};
    SafeStore safe{store, [] { return fixedDate; }};
    RecordMaker make{*store};

    // Compares and restores in one go, so the comparison is fresh. Tests that need the store to
    // change between the two steps call BackupRestore::compare and BackupRestore::restore
    // themselves. Leaving out the last argument uses the fixture's own safe.
    Outcome restore(const BackupSnapshot& snapshot, const std::set<std::string>& selected,
                    const SafeStore* through = nullptr) {
        const SafeStore& s = through ? *through : safe;
        // Compares against the store inside s, not the fixture's store, so hooks on a wrapping
        // store also see the reads made here.
        const auto comparison = BackupRestore::compare(snapshot, *s.store);
        return BackupRestore::restore(selected, snapshot, s, comparison);
    }
    // Reads the inner store even when a test restored through a wrapper, so hooks can't colour
    // what is checked.
    std::optional<RawItem> item(const BackupRecord& r) {
        return store->rawItem(r.service, r.account);
    }
    // value() throws when the item is missing, so the test fails with an exception instead of
    // reading an empty optional.
    Bytes valueOf(const BackupRecord& r) { return item(r).value().value; }
};

} // namespace

TEST_P(BackupRestoreTest, EmptySelectionChangesNothing) {
    const auto snapshot = snapshotOf({make.secret("shared", "TOKEN", "t")});
    // A default Outcome has nothing restored, skipped, failed or created, so this one comparison
    // covers all the lists.
    EXPECT_EQ(restore(snapshot, {}), Outcome{});
    EXPECT_FALSE(item(snapshot.records[0]));
}

TEST_P(BackupRestoreTest, MissingProjectIsCreatedEmptyWhenItsMarkerIsNotSelected) {
    const auto secret = make.secret("my-app", "API_KEY", "k");
    const auto snapshot = snapshotOf({secret, make.marker("my-app")});
    // Only the secret's id is selected. The marker is in the snapshot but left out, so the project
    // has to be created without it and is reported in createdProjects, not in restored.
    const Outcome outcome = restore(snapshot, {secret.id()});
    EXPECT_EQ(outcome.restored, Strings{secret.id()});
    EXPECT_EQ(outcome.createdProjects, Strings{"my-app"});
    EXPECT_EQ(valueOf(secret), toBytes("k"));
    const auto projects = store->listProjects();
    EXPECT_NE(std::find(projects.begin(), projects.end(), "my-app"), projects.end());
}

TEST_P(BackupRestoreTest, MissingProjectComesBackWithItsSelectedMarker) {
    const auto secret = make.secret("my-app", "API_KEY", "k");
    const auto marker = make.marker("my-app", 7);
    const auto snapshot = snapshotOf({secret, marker});
    const Outcome outcome = restore(snapshot, idsOf(snapshot.records));
    // The marker comes first although the secret was given first: a project has to be there before
    // its items are.
    EXPECT_EQ(outcome.restored, (Strings{marker.id(), secret.id()}));
    // The project came back through its own marker, so it doesn't count as one that the restore
    // had to create.
    EXPECT_TRUE(outcome.createdProjects.empty());
    EXPECT_TRUE(outcome.failed.empty());
    EXPECT_EQ(item(marker)->generic, marker.generic);
    EXPECT_EQ(valueOf(secret), toBytes("k"));
}

TEST_P(BackupRestoreTest, ItemsThatArrivedMeanwhileAreSkippedAndKept) {
    const auto same = make.secret("shared", "SAME", "backup");
    const auto other = make.secret("shared", "OTHER", "backup");
    const auto snapshot = snapshotOf({same, other});
    // Taken while the store is still empty, so it is out of date once the two items are added
    // below. The restore therefore has to look at the store again and can't rely on the comparison
    // alone.
    const auto comparison = BackupRestore::compare(snapshot, *store);
    store->addRawItem(same.item());
    auto changed = other.item();
    changed.value = toBytes("here");
    store->addRawItem(changed);
    // Called directly because the fixture's helper would make a new comparison and hide the
    // staleness under test.
    const Outcome outcome =
        BackupRestore::restore(idsOf(snapshot.records), snapshot, safe, comparison);
    // Both are skipped, whether the newcomer equals the backup or differs from it. A difference
    // leads to a replacement only if the comparison already knew of it.
    EXPECT_EQ(outcome.skipped, (Strings{same.id(), other.id()}));
    EXPECT_TRUE(outcome.restored.empty());
    EXPECT_EQ(valueOf(other), toBytes("here"));
}

// Another computer adds the item between the restore's read and its add: the add is refused
// and the item that arrived stays as it is.
TEST_P(BackupRestoreTest, ItemArrivingJustBeforeTheAddIsSkippedNotOverwritten) {
    const auto backup = make.secret("shared", "TOKEN", "backup");
    auto arriving = backup.item();
    arriving.value = toBytes("arrived");
    auto intercepting = std::make_shared<InterceptingStore>(store);
    bool arrived = false;
    // Runs after the inner store has answered but before the caller gets the answer. When TOKEN
    // wasn't found, the item is added behind the caller's back and found is left empty, so the
    // restore goes on to its add believing that the place is free. The arrived flag limits this to
    // one time.
    intercepting->afterRawItem = [&](const std::string&, const std::string& account,
                                     std::optional<RawItem>& found) {
        if (account == "TOKEN" && !found && !arrived) {
            arrived = true;
            store->addRawItem(arriving);
        }
    };
    const SafeStore through{intercepting, [] { return fixedDate; }};
    const auto snapshot = snapshotOf({backup});
    // Compares against the inner store on purpose. Through the wrapper, the comparison's own read
    // could set off the hook, and the item would arrive before the restore had begun.
    const auto comparison = BackupRestore::compare(snapshot, *store);
    const Outcome outcome = BackupRestore::restore({backup.id()}, snapshot, through, comparison);
    // Shows that the race really took place; otherwise the checks below would say nothing about
    // it.
    ASSERT_TRUE(arrived);
    EXPECT_EQ(outcome.skipped, Strings{backup.id()});
    EXPECT_TRUE(outcome.restored.empty());
    EXPECT_EQ(valueOf(backup), toBytes("arrived"));
    // Nothing was replaced, so no copy of a current value may have been put in the trash.
    EXPECT_TRUE(store->rawItems(store->trashService()).empty());
}

TEST_P(BackupRestoreTest, DifferentItemIsReplacedAfterKeepingTheCurrentValue) {
    const auto backup = make.secret("shared", "TOKEN", "from backup");
    auto current = backup.item();
    current.value = toBytes("current");
    store->addRawItem(current);
    const auto snapshot = snapshotOf({backup});
    // Confirms the starting point: the replacement is allowed because this difference was known
    // before the restore began.
    EXPECT_EQ(BackupRestore::compare(snapshot, *store).secrets[0].status,
              BackupComparison::Status::differentFromNow);
    const Outcome outcome = restore(snapshot, {backup.id()});
    EXPECT_EQ(outcome.restored, Strings{backup.id()});
    EXPECT_EQ(valueOf(backup), toBytes("from backup"));
    // Counts trash entries that match in reason, name and value together. Exactly one is expected:
    // zero would mean the current value was lost, two that it was kept twice.
    int kept = 0;
    for (const auto& trash : store->rawItems(store->trashService())) {
        const auto entry = TrashEntry::fromAttributes(RawAttributes::of(trash));
        if (entry.reason == TrashEntry::Reason::replaced && entry.name == "TOKEN" &&
            trash.value == toBytes("current"))
            ++kept;
    }
    EXPECT_EQ(kept, 1);
}

// The backup's item lacks details that the current one has. The refusal has to come before the
// current value is copied to the trash, which is why the trash must still be empty at the end.
TEST_P(BackupRestoreTest, OlderItemWithoutDetailsCannotReplaceOneWithThem) {
    const auto backup = make.secret("shared", "TOKEN", "old", std::nullopt);
    store->addRawItem(make.secret("shared", "TOKEN", "new").item());
    const Outcome outcome = restore(snapshotOf({backup}), {backup.id()});
    EXPECT_EQ(outcome.failed, Strings{backup.id()});
    EXPECT_EQ(valueOf(backup), toBytes("new"));
    EXPECT_TRUE(store->rawItems(store->trashService()).empty());
}

TEST_P(BackupRestoreTest, SameItemIsSkippedWithoutAWrite) {
    const auto backup = make.secret("shared", "TOKEN", "v");
    store->addRawItem(backup.item());
    auto intercepting = std::make_shared<InterceptingStore>(store);
    // Adds and updates share one counter, so a rewrite with identical content would be noticed
    // too.
    int writes = 0;
    intercepting->afterAddRawItem = [&](const RawItem&) { ++writes; };
    intercepting->beforeUpdateRawItem = [&](const RawItem&) { ++writes; };
    const SafeStore through{intercepting, [] { return fixedDate; }};
    EXPECT_EQ(restore(snapshotOf({backup}), {backup.id()}, &through).skipped, Strings{backup.id()});
    EXPECT_EQ(writes, 0);
}

TEST_P(BackupRestoreTest, RecentlyDeletedEntriesComeBackAsEntries) {
    const auto missing = make.trash("8A000000-0000-4000-8000-000000000001", "shared", "GONE", "g");
    const auto present = make.trash("8A000000-0000-4000-8000-000000000002", "shared", "HERE", "b");
    // Same entry id as in the backup but another value. A live secret that differs is replaced,
    // whereas a trash entry already present under its id is skipped and keeps its value.
    auto here = present.item();
    here.value = toBytes("other");
    store->addRawItem(here);
    const auto snapshot = snapshotOf({missing, present});
    const Outcome outcome = restore(snapshot, idsOf(snapshot.records));
    EXPECT_EQ(outcome.restored, Strings{missing.id()});
    EXPECT_EQ(outcome.skipped, Strings{present.id()});
    ASSERT_TRUE(item(missing));
    EXPECT_TRUE(BackupRestore::sameContent(*item(missing), missing));
    EXPECT_EQ(valueOf(present), toBytes("other"));
    // Restoring a trash entry brings back the entry alone; the deleted secret must not reappear in
    // its project.
    EXPECT_FALSE(store->rawItem(store->service("shared"), "GONE"));
}

TEST_P(BackupRestoreTest, UnreadableEntryFailsWithoutTouchingTheStore) {
    // The last field holds the entry's details, and these bytes can't be read as such.
    BackupRecord unreadable{store->trashService(), "8A000000-0000-4000-8000-000000000003",
                            std::nullopt, toBytes("x"), toBytes("not a record")};
    auto intercepting = std::make_shared<InterceptingStore>(store);
    int reads = 0;
    intercepting->afterRawItem = [&](const std::string&, const std::string& account,
                                     std::optional<RawItem>&) {
        if (account == unreadable.account)
            ++reads;
    };
    const SafeStore through{intercepting, [] { return fixedDate; }};
    const auto snapshot = snapshotOf({unreadable});
    // Goes through the wrapper, so the read counter covers the comparison as well as the restore.
    const auto comparison = BackupRestore::compare(snapshot, *intercepting);
    EXPECT_EQ(comparison.unrestorable, Strings{unreadable.id()});
    const Outcome outcome =
        BackupRestore::restore({unreadable.id()}, snapshot, through, comparison);
    // A selected record listed as unrestorable ends up in failed; it doesn't make the whole
    // restore throw.
    EXPECT_EQ(outcome.failed, Strings{unreadable.id()});
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(item(unreadable));
}

// The exception from creating "broken" must be confined to that project: A and B both fail, while
// C in "fine" is still restored and its project is reported as created.
TEST_P(BackupRestoreTest, FailedProjectFailsItsItemsOnly) {
    auto refusing = std::make_shared<RefusingProjectStore>(store);
    const SafeStore through{refusing, [] { return fixedDate; }};
    const auto a = make.secret("broken", "A", "1");
    const auto b = make.secret("broken", "B", "2");
    const auto c = make.secret("fine", "C", "3");
    const auto snapshot = snapshotOf({a, b, c});
    const Outcome outcome = restore(snapshot, idsOf(snapshot.records), &through);
    EXPECT_EQ(outcome.failed, (Strings{a.id(), b.id()}));
    EXPECT_EQ(outcome.restored, Strings{c.id()});
    EXPECT_EQ(outcome.createdProjects, Strings{"fine"});
    EXPECT_FALSE(item(a));
}

TEST_P(BackupRestoreTest, ReadBackThatDiffersIsAFailureAlthoughWritten) {
    const auto backup = make.secret("shared", "TOKEN", "v");
    auto intercepting = std::make_shared<InterceptingStore>(store);
    bool added = false;
    intercepting->afterAddRawItem = [&](const RawItem&) { added = true; };
    // Once the add has happened, reads of TOKEN through the wrapper return a changed value, while
    // the inner store keeps the right one. This makes the restore's check of its own write fail.
    intercepting->afterRawItem = [&](const std::string&, const std::string& account,
                                     std::optional<RawItem>& found) {
        if (added && account == "TOKEN" && found)
            found->value = toBytes("disturbed");
    };
    const SafeStore through{intercepting, [] { return fixedDate; }};
    const Outcome outcome = restore(snapshotOf({backup}), {backup.id()}, &through);
    EXPECT_EQ(outcome.failed, Strings{backup.id()});
    // An id in failed therefore doesn't prove that the store is unchanged: here the value was
    // written and only the read-back differed.
    EXPECT_EQ(valueOf(backup), toBytes("v"));
}

TEST_P(BackupRestoreTest, SecondRestoreSkipsWhatTheFirstRestored) {
    const auto snapshotRecords = std::vector<BackupRecord>{
        make.secret("my-app", "API_KEY", "k"), make.marker("my-app"),
        make.secret("shared", "TOKEN", "t"),
        make.trash("8A000000-0000-4000-8000-000000000004", "shared", "OLD", "o")};
    const auto snapshot = snapshotOf(snapshotRecords);
    const auto selected = idsOf(snapshotRecords);
    const Outcome first = restore(snapshot, selected);
    EXPECT_EQ(first.restored.size(), 4u);
    EXPECT_TRUE(first.failed.empty());
    // The helper compares again, so this second run sees all four records as already present.
    const Outcome second = restore(snapshot, selected);
    EXPECT_TRUE(second.restored.empty());
    EXPECT_TRUE(second.failed.empty());
    // Compared as sets because the order of the skipped ids doesn't matter here.
    EXPECT_EQ(std::set<std::string>(second.skipped.begin(), second.skipped.end()), selected);
}

// One record that can't be restored makes the whole call throw. The good record comes first in the
// list and must still be absent afterwards, so the check has to cover the whole snapshot before
// the first write.
TEST_P(BackupRestoreTest, RefusedSnapshotWritesNothing) {
    const auto good = make.secret("shared", "TOKEN", "t");
    const auto snapshot = snapshotOf({good, make.secret("shared", "bad-name", "x")});
    try {
        // An empty comparison is enough, since the refusal follows from the snapshot's own
        // records.
        BackupRestore::restore(idsOf(snapshot.records), snapshot, safe, BackupComparison{});
        ADD_FAILURE();
    } catch (const BackupError& e) {
        EXPECT_EQ(e.kind(), BackupError::Case::notRestorable);
    }
    EXPECT_FALSE(item(good));
}

// A whole store, sealed into a backup, opened with the password and restored into an empty
// store, comes back item for item; the backup key item stays behind.
TEST_P(BackupRestoreTest, WholeBackupRoundTripsIntoAnEmptyStore) {
    // A second store from the same factory, separate from the fixture's empty one that receives
    // the restore.
    auto source = GetParam().make();
    fillSampleStore(*source);
    const auto snapshot = BackupSnapshot::make(*source, "computer", "1.0", fixedDate);
    // The low round count and the seeded generator keep the key quick to derive and the run
    // repeatable.
    const auto key = BackupCrypto::makeKeyRecord("pw", testRounds, seededOptions(3));
    source->updateRawItem(key.item(*source));
    const Bytes file = BackupCrypto::seal(snapshot.encoded(), key);
    const auto opened = BackupSnapshot::decode(BackupCrypto::open(file, "pw"));
    // Asserted, because the rest of the test only means something if the sealed file opened to the
    // same snapshot.
    ASSERT_EQ(opened, snapshot);

    const auto comparison = BackupRestore::compare(opened, *store);
    std::set<std::string> all;
    for (const auto& r : opened.records)
        all.insert(r.id());
    const Outcome outcome = BackupRestore::restore(all, opened, safe, comparison);
    EXPECT_TRUE(outcome.failed.empty());
    EXPECT_TRUE(outcome.skipped.empty());
    EXPECT_EQ(outcome.restored.size(), opened.records.size());

    // Takes a new snapshot of the target so that the two can be compared by position: a snapshot
    // sets its own record order, whatever order the store lists items in.
    const auto restored = BackupSnapshot::make(*store, "computer", "1.0", fixedDate);
    ASSERT_EQ(restored.records.size(), snapshot.records.size());
    for (std::size_t i = 0; i < restored.records.size(); ++i) {
        EXPECT_EQ(restored.records[i].id(), snapshot.records[i].id());
        EXPECT_TRUE(BackupRestore::sameContent(restored.records[i].item(), snapshot.records[i]))
            << snapshot.records[i].id();
    }
    EXPECT_FALSE(store->rawItem(store->backupKeyService(), "current"));
    // The source still holds the key record, so its absence from the target isn't because there
    // was none to copy.
    auto keyItem = source->rawItem(source->backupKeyService(), "current");
    ASSERT_TRUE(keyItem);
    EXPECT_EQ(BackupKeyRecord::decode(toString(keyItem->value)), key);
}

// Each test runs once per factory, and every call of a factory builds a new store. The last
// argument turns the factory into the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(
    Stores, BackupRestoreTest,
    ::testing::Values(StoreFactory{"InMemory", [] { return std::make_unique<InMemoryStore>(); }},
                      StoreFactory{"Keychain",
                                   [] { return std::make_unique<TestKeychainStore>(); }}),
    orrindel::testsupport::storeFactoryName);
