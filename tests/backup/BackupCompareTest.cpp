/*
 * Checks how BackupRestore judges a snapshot against a store. validate accepts or refuses the
 * snapshot as a whole by throwing a BackupError, while compare sorts the records into secrets,
 * trash entries and ids it can't restore, with a status for the first two. The tests build records
 * with RecordMaker or by hand, wrap them with snapshotOf and run them against an in-memory store.
 * A second store that throws on reads shows where the store must not be consulted and where its
 * errors must come through unchanged.
 */
#include "core/backup/BackupError.h"
#include "core/backup/BackupRestore.h"
#include "core/store/InMemoryStore.h"
#include "core/store/StoreError.h"

#include "tests/backup/RestoreFixture.h"

#include <gtest/gtest.h>

using namespace orrindel;
using namespace orrindel::testing;
using Status = BackupComparison::Status;
using Item = BackupComparison::Item;

namespace {

// Fails every read: shows when an operation does not ask the store at all.
class UnreadableStore : public InMemoryStore {
  public:
    std::optional<RawItem> rawItem(const std::string&, const std::string&) override {
        throw StoreError::unavailable("locked");
    }
    std::vector<RawAttributes> rawAttributes(const std::string&) override {
        throw StoreError::unavailable("locked");
    }
};

class BackupCompare : public ::testing::Test {
  protected:
    InMemoryStore store;
    // Holds on to the store above, so the store has to be declared first.
    RecordMaker make{store};

    // No value means the snapshot was accepted. A StoreError isn't caught here, so it fails the
    // test instead of passing for a refusal.
    std::optional<BackupError::Case> validationError(std::vector<BackupRecord> records) {
        try {
            BackupRestore::validate(snapshotOf(std::move(records)), store);
            return std::nullopt;
        } catch (const BackupError& e) {
            return e.kind();
        }
    }

    // Takes the original service and account separately from the project and name, so a row can
    // make the two disagree. A record is consistent when, for project "app" and name "A", the
    // original is the service of "app" with account "A".
    BackupRecord trashWith(const std::string& id, const std::string& originalService,
                           const std::string& originalAccount, const std::string& project,
                           const std::string& name, TrashEntry::Kind kind,
                           std::optional<std::string> batch = std::nullopt,
                           const std::string& value = "") {
        return {store.trashService(), id, std::nullopt, toBytes(value),
                trashRecordJson(originalService, originalAccount, project, name, kind,
                                std::move(batch))};
    }
};

} // namespace

TEST_F(BackupCompare, ItemCountLimit) {
    std::vector<BackupRecord> records;
    records.reserve(BackupRestore::maxItems + 1);
    // The names V0, V1 and so on are distinct because a repeated record would be refused for
    // another reason. Exactly maxItems records must still pass, and the one added below tips the
    // count over.
    for (std::size_t i = 0; i < BackupRestore::maxItems; ++i)
        records.push_back(make.secret("shared", "V" + std::to_string(i), ""));
    EXPECT_EQ(validationError(records), std::nullopt);
    records.push_back(make.secret("shared", "EXTRA", ""));
    // A read of this store would throw a StoreError, which the catch below doesn't take. Passing
    // therefore shows that the count is refused without asking the store.
    UnreadableStore unreadable;
    try {
        BackupRestore::validate(snapshotOf(records), unreadable);
        ADD_FAILURE();
    } catch (const BackupError& e) {
        EXPECT_EQ(e.kind(), BackupError::Case::tooManyItems);
        EXPECT_STREQ(e.what(), "This backup holds more than 100,000 items, so Orrindel doesn't "
                               "restore it. Nothing was changed.");
    }
}

TEST_F(BackupCompare, RefusedRecords) {
    // Valid on its own, so the "duplicate" row is refused purely for holding it twice, even with
    // identical contents.
    const auto ok = make.secret("shared", "OK", "v");
    const std::string other = store.service("other");
    struct Row {
        const char* what;
        std::vector<BackupRecord> records;
    };
    // Services of this store start with "mem." and the rest must be a usable project name, which
    // rules out "mem.App", "mem." and the reserved "mem.list". In the last row T1 and T2 are each
    // consistent, and what is refused is that batch B1 spans "app" and "other".
    const std::vector<Row> rows = {
        {"backup key", {{store.backupKeyService(), "current", std::nullopt, toBytes("{}"), {}}}},
        {"duplicate", {ok, ok}},
        {"upper-case project", {{"mem.App", "OK", std::nullopt, {}, {}}}},
        {"reserved project", {{"mem.list", "OK", std::nullopt, {}, {}}}},
        {"empty project", {{"mem.", "OK", std::nullopt, {}, {}}}},
        {"other store", {{"orrindel.app", "OK", std::nullopt, {}, {}}}},
        {"marker with value",
         {{store.service("app"), "__project__", std::nullopt, toBytes("x"), {}}}},
        {"lower-case name", {make.secret("app", "Token", "")}},
        {"digit first", {make.secret("app", "1TOKEN", "")}},
        {"empty name", {make.secret("app", "", "")}},
        {"name differs from original",
         {trashWith("T1", store.service("app"), "A", "app", "B", TrashEntry::Kind::secret)}},
        {"original of another project",
         {trashWith("T1", other, "A", "app", "A", TrashEntry::Kind::secret)}},
        {"original not a project",
         {trashWith("T1", "elsewhere", "A", "app", "A", TrashEntry::Kind::secret)}},
        {"deleted secret with a bad name",
         {trashWith("T1", store.service("app"), "a", "app", "a", TrashEntry::Kind::secret)}},
        {"project copy not of a marker",
         {trashWith("T1", store.service("app"), "A", "app", "app", TrashEntry::Kind::project)}},
        {"project copy with another name",
         {trashWith("T1", store.service("app"), "__project__", "app", "x",
                    TrashEntry::Kind::project)}},
        {"project copy with a value",
         {trashWith("T1", store.service("app"), "__project__", "app", "app",
                    TrashEntry::Kind::project, std::nullopt, "v")}},
        {"batch of two projects",
         {trashWith("T1", store.service("app"), "A", "app", "A", TrashEntry::Kind::secret, "B1"),
          trashWith("T2", other, "A", "other", "A", TrashEntry::Kind::secret, "B1")}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(validationError(row.records), BackupError::Case::notRestorable) << row.what;
    EXPECT_STREQ(BackupError(BackupError::Case::notRestorable).what(),
                 "This backup contains items Orrindel doesn't restore.");
}

TEST_F(BackupCompare, AcceptedRecords) {
    // T0 and T1 may share batch B1 because both belong to "app". The copy of a project has
    // "__project__" as its original account and the project itself as its name. T2 without details
    // and T3 with broken JSON don't make validate refuse the backup. The status test below shows
    // compare listing a record like T2 as unrestorable.
    EXPECT_EQ(
        validationError({
            make.secret("app", "_PRIVATE_1", ""),
            make.marker("app"),
            trashWith("T0", store.service("app"), "__project__", "app", "app",
                      TrashEntry::Kind::project, "B1"),
            trashWith("T1", store.service("app"), "A", "app", "A", TrashEntry::Kind::secret, "B1"),
            {store.trashService(), "T2", std::nullopt, {}, std::nullopt},
            {store.trashService(), "T3", std::nullopt, {}, toBytes("{")},
        }),
        std::nullopt);
}

TEST_F(BackupCompare, BatchAlreadyHereForAnotherProject) {
    // The store already uses batch B1 for "other". A backup that brings B1 for "app" would mix two
    // projects in one batch, while one that brings it for "other" fits.
    store.addRawItem(make.trash("HERE", "other", "X", "x", "B1").item());
    EXPECT_EQ(validationError({make.trash("T1", "app", "A", "a", "B1")}),
              BackupError::Case::notRestorable);
    EXPECT_EQ(validationError({make.trash("T1", "other", "A", "a", "B1")}), std::nullopt);
}

TEST_F(BackupCompare, StatusOfEachItem) {
    // Puts a marker for "app" in the store, which is why the marker record below comes out as
    // different and not as missing.
    store.createProject("app");
    // The label differs from the one in the backup while value and details agree. The expected
    // status is sameAsNow, so labels don't take part in the comparison.
    store.addRawItem({store.service("app"), "SAME", "label here", toBytes("v"),
                      toBytes(encodeSecretMetadata({}))});
    store.addRawItem(make.secret("app", "CHANGED", "here").item());
    store.addRawItem(make.secret("app", "NO_DETAILS", "v").item());
    const auto same = BackupRecord{store.service("app"), "SAME", "label in backup", toBytes("v"),
                                   toBytes(encodeSecretMetadata({}))};
    const auto changed = make.secret("app", "CHANGED", "backup");
    // Has the same value "v" as the stored item, so equal values alone aren't enough for
    // sameAsNow.
    const auto noDetails = make.secret("app", "NO_DETAILS", "v", std::nullopt);
    const auto missing = make.secret("app", "MISSING", "v");
    const auto marker = make.marker("app", 3);
    const auto deleted = make.trash("T1", "app", "GONE", "g");
    const BackupRecord unreadable{store.trashService(), "T2", std::nullopt, {}, std::nullopt};

    const auto comparison = BackupRestore::compare(
        snapshotOf({same, changed, noDetails, missing, marker, deleted, unreadable}), store);
    // The vectors are compared in order, so the secrets must come out in snapshot order. A marker
    // is listed among them under its project's name, with the last field true.
    const std::vector<Item> secrets = {
        {same.id(), "app", "SAME", Status::sameAsNow, false},
        {changed.id(), "app", "CHANGED", Status::differentFromNow, false},
        {noDetails.id(), "app", "NO_DETAILS", Status::differentFromNow, false},
        {missing.id(), "app", "MISSING", Status::missingHere, false},
        {marker.id(), "app", "app", Status::differentFromNow, true},
    };
    EXPECT_EQ(comparison.secrets, secrets);
    // T1 isn't in the store's trash, so it counts as missing here even though its project exists.
    EXPECT_EQ(comparison.trashEntries,
              (std::vector<Item>{{deleted.id(), "app", "GONE", Status::missingHere, false}}));
    EXPECT_EQ(comparison.unrestorable, std::vector<std::string>{unreadable.id()});
}

TEST_F(BackupCompare, EmptySnapshotReadsNothing) {
    UnreadableStore unreadable;
    // A single read would throw, so an empty snapshot has to return before it reaches the store.
    EXPECT_EQ(BackupRestore::compare(snapshotOf({}), unreadable), BackupComparison{});
}

TEST_F(BackupCompare, StoreErrorsPassThrough) {
    UnreadableStore unreadable;
    // Built on the unreadable store so that the records carry that store's service names.
    RecordMaker makeThere{unreadable};
    EXPECT_THROW(BackupRestore::compare(snapshotOf({makeThere.secret("app", "A", "")}), unreadable),
                 StoreError);
    // The record has a batch, which validate must check against the trash already in the store, so
    // the read error surfaces as a StoreError and not as a BackupError.
    EXPECT_THROW(BackupRestore::validate(snapshotOf({makeThere.trash("T1", "app", "A", "", "B1")}),
                                         unreadable),
                 StoreError);
}

TEST_F(BackupCompare, ProjectForService) {
    EXPECT_EQ(BackupRestore::projectForService("mem.my-app", store), "my-app");
    // These fail on the prefix ("mem-trash", "orrindel.app"), on a reserved word ("mem.help") or
    // on the form of the name ("mem.", "mem.My", "mem.a/b").
    for (const char* service :
         {"mem-trash", "mem-backup-key", "mem.", "mem.My", "mem.help", "orrindel.app", "mem.a/b"})
        EXPECT_EQ(BackupRestore::projectForService(service, store), std::nullopt) << service;
}
