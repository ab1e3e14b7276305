/*
 * Checks what happens to secrets after they are deleted: how kept entries are grouped into rows,
 * restored, renamed, swapped, emptied or blocked while changes are paused. The first test feeds
 * hand-made entries straight to the row builder; the others delete through the model and then read
 * the outcome in three places: the model's own rows and records, the safe's list of kept entries,
 * and the in-memory store. Comparing them shows whether the model agrees with what was really
 * stored. Several tests also change the store or the safe behind the model's back, so what the
 * model last loaded and what is stored differ on purpose.
 */
#include "tests/app/support/ModelFixture.h"

#include "app/deleting/DeletionModel.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "core/store/StoreError.h"

#include <QSignalSpy>

#include <algorithm>
#include <map>

namespace orrindel::testing {
namespace {

using testsupport::StoreOp;

// Only the fields that grouping and titles depend on are set; the rest keep their defaults. An
// empty batch means the entry was kept on its own.
TrashEntry entry(std::string id, std::optional<std::string> batch, std::string project,
                 std::string name, bool readable = true,
                 TrashEntry::Kind kind = TrashEntry::Kind::secret,
                 TrashEntry::Reason reason = TrashEntry::Reason::deleted) {
    TrashEntry e;
    e.id = std::move(id);
    e.batch = std::move(batch);
    e.project = std::move(project);
    e.name = std::move(name);
    e.isReadable = readable;
    e.kind = kind;
    e.reason = reason;
    return e;
}

// Entries 1, 3 and 4 share b1 and form one row at the place of the first of them, although entry 2
// lies between. Six entries therefore give four rows: b1, 2, b2, b3.
TEST(TrashRows, RowsGroupBatchesInListingOrderAndReadTheirTitles) {
    const std::vector<TrashEntry> entries = {
        entry("1", "b1", "web", "web", true, TrashEntry::Kind::project),
        entry("2", std::nullopt, "api", "TOKEN", true, TrashEntry::Kind::secret,
              TrashEntry::Reason::replaced),
        entry("3", "b1", "web", "A"),
        entry("4", "b1", "web", "B"),
        entry("5", "b2", "", "", false),
        entry("6", "b3", "ops", "ONLY"),
    };
    auto rows = TrashRow::make(entries);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].id, "b1");
    EXPECT_EQ(rows[0].entries.size(), 3u);
    // The count covers secrets only: the batch holds three entries, but one is the project itself,
    // so the title says 2.
    EXPECT_EQ(rows[0].title(), "web (2 secrets)");
    EXPECT_EQ(rows[0].reasonLabel(), "Deleted");
    // An entry without a batch gets a row that carries the entry's own id. Later tests rely on
    // this when they look rows up by entry id.
    EXPECT_EQ(rows[1].id, "2");
    EXPECT_EQ(rows[1].title(), "TOKEN");
    EXPECT_EQ(rows[1].reasonLabel(), "Replaced");
    EXPECT_EQ(rows[2].title(), "Unreadable entry");
    EXPECT_EQ(rows[2].firstReadableProject(), "");
    EXPECT_EQ(rows[2].unreadableEntries().size(), 1u);
    // A batch is titled by its project even when it holds a single secret and no project entry,
    // while the entry without a batch above is titled by its own name.
    EXPECT_EQ(rows[3].title(), "ops (1 secret)");
    // A row with no entries must still give a title and a reason, so neither may assume a first
    // entry.
    EXPECT_EQ(TrashRow{}.title(), "Unreadable entry");
    EXPECT_EQ(TrashRow{}.reasonLabel(), "Deleted");
}

class DeletionModelTrash : public ModelFixture {
  public:
    DeletionModelTrash() { setupDoneBefore(); }
    // Asks the safe itself, not the rows the model has loaded, so a test can see entries the model
    // doesn't know about yet.
    std::vector<TrashEntry> listed() { return model->safe().recentlyDeleted(); }
    // Also serves as a check on its own: a missing entry records a failure and the test goes on
    // with a blank entry, so some tests call it and drop the result.
    TrashEntry listedSecret(const std::string& project, const std::string& name) {
        for (const auto& e : listed())
            if (e.kind == TrashEntry::Kind::secret && e.project == project && e.name == name)
                return e;
        ADD_FAILURE() << "not in Recently Deleted: " << project << "/" << name;
        return {};
    }
    bool stored(const std::string& project, const std::string& name) {
        return memory->secret(project, name).has_value();
    }
};

// The clock moves between the two deletions so that their times differ. The later one, C, comes
// first.
TEST_F(DeletionModelTrash, TheRowsFollowTheListing) {
    addSecret("web", "A");
    addSecret("web", "B");
    addSecret("shared", "C");
    auto& model = loadedModel();
    model.deletionArea().deleteProject("web");
    clock->advance(60);
    SecretSummary c{"shared", "C"};
    model.deletionArea().deleteSecret(c);
    ASSERT_EQ(model.deletionArea().trashRows().size(), 2u);
    EXPECT_EQ(model.deletionArea().trashRows()[0].title(), "C");
    EXPECT_EQ(model.deletionArea().trashRows()[1].title(), "web (2 secrets)");
}

// Views follow the area's own signals: each fires once per real change, then `changed`, and an
// equal assignment fires nothing.
TEST_F(DeletionModelTrash, EachMemberSignalsItsOwnChange) {
    addSecret("web", "A");
    auto& model = loadedModel();
    auto& area = model.deletionArea();
    // The spies are attached after the model has loaded, so signals from loading don't enter the
    // counts.
    QSignalSpy rows(&area, &DeletionModel::trashRowsChanged);
    QSignalSpy deletion(&area, &DeletionModel::lastDeletionChanged);
    QSignalSpy hidden(&area, &DeletionModel::undoBannerHiddenIDChanged);
    QSignalSpy any(&area, &DeletionModel::changed);

    area.deleteSecret(SecretSummary{"web", "A"});
    EXPECT_EQ(deletion.count(), 1);
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(hidden.count(), 0);
    // One signal for the rows and one for the last deletion make two; the hidden banner id adds
    // the third further down, and the reload adds none because the rows come out equal.
    EXPECT_EQ(any.count(), 2);

    area.setUndoBannerHiddenID(area.lastDeletion()->id);
    area.setUndoBannerHiddenID(area.lastDeletion()->id);
    EXPECT_EQ(hidden.count(), 1);
    model.reload();
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(any.count(), 3);
}

// Each batch holds one selected and one unselected secret. Restoring by batch would bring back B
// and Q as well, so both must be absent from the store and still listed.
TEST_F(DeletionModelTrash, ASelectionSpanningTwoBatchesRestoresExactlyTheSelection) {
    addSecret("web", "A");
    addSecret("web", "B");
    addSecret("api", "P");
    addSecret("api", "Q");
    auto& model = loadedModel();
    model.deletionArea().deleteProject("web");
    model.deletionArea().deleteProject("api");
    ASSERT_FALSE(projectExists("web"));

    model.deletionArea().restoreTrashEntries({listedSecret("web", "A"), listedSecret("api", "P")});
    EXPECT_FALSE(model.alert()) << model.alert()->message;
    EXPECT_TRUE(stored("web", "A"));
    EXPECT_TRUE(stored("api", "P"));
    EXPECT_FALSE(stored("web", "B"));
    EXPECT_FALSE(stored("api", "Q"));
    listedSecret("web", "B");
    listedSecret("api", "Q");
}

TEST_F(DeletionModelTrash, PartOfOneBatchRestoresOnlyThePart) {
    addSecret("web", "A");
    addSecret("web", "B");
    auto& model = loadedModel();
    model.deletionArea().deleteProject("web");
    // A copy, so the id from before the partial restore can be compared with the record the model
    // holds afterwards.
    const auto record = *model.deletionArea().lastDeletion();

    model.deletionArea().restoreTrashEntries({listedSecret("web", "B")});
    EXPECT_TRUE(stored("web", "B"));
    EXPECT_FALSE(stored("web", "A"));
    listedSecret("web", "A");
    // The rest of the batch is still there, so the undo stays.
    ASSERT_TRUE(model.deletionArea().lastDeletion());
    EXPECT_EQ(model.deletionArea().lastDeletion()->id, record.id);

    // The whole row: the batch restore brings back the rest and the record is spent.
    for (const auto& row : model.deletionArea().trashRows())
        model.deletionArea().restoreTrashEntries(row.entries);
    EXPECT_TRUE(stored("web", "A"));
    EXPECT_TRUE(listed().empty());
    EXPECT_FALSE(model.deletionArea().lastDeletion());
}

TEST_F(DeletionModelTrash, AClashWaitsWithASuggestionThatStaysFree) {
    addSecret("web", "A");
    addSecret("web", "B");
    auto& model = loadedModel();
    model.deletionArea().deleteSecrets({{"web", "A"}, {"web", "B"}});
    addSecret("web", "A");
    // The helper stores "value of A", the same value the deleted secret had. Saving "newer" over
    // it makes the two secrets called A distinguishable in the checks at the end.
    memory->saveSecret({"web", "A", toBytes("newer"), {}});

    model.deletionArea().restoreTrashEntries({listedSecret("web", "A"), listedSecret("web", "B")});
    EXPECT_FALSE(model.alert());
    EXPECT_TRUE(stored("web", "B")) << "the second entry is restored";
    ASSERT_EQ(model.deletionArea().pendingRestoreConflicts().size(), 1u);
    const auto conflict = model.deletionArea().pendingRestoreConflicts()[0];
    // B is back by now, so the expected suggestion is worked out from both names in the project, A
    // and B.
    EXPECT_EQ(conflict.suggestedName, SafeStore::suggestedRestoreName("A", {"A", "B"}));
    EXPECT_FALSE(conflict.message);
    ASSERT_TRUE(model.deletionArea().lastDeletion());
    // The undo record shrinks as entries come back: B's id is gone, and only the entry waiting for
    // an answer remains.
    EXPECT_EQ(model.deletionArea().lastDeletion()->entryIDs,
              (std::vector<std::string>{conflict.entry.id}));

    // The suggestion is taken before the answer: a new conflict with the next name goes first.
    addSecret("web", conflict.suggestedName);
    model.deletionArea().resolveRestoreConflict(conflict, RestoreConflictAnswer::renamed);
    ASSERT_EQ(model.deletionArea().pendingRestoreConflicts().size(), 1u);
    const auto second = model.deletionArea().pendingRestoreConflicts()[0];
    EXPECT_NE(second.id, conflict.id);
    EXPECT_EQ(second.suggestedName,
              SafeStore::suggestedRestoreName("A", {"A", "B", conflict.suggestedName}));
    EXPECT_NE(second.suggestedName, conflict.suggestedName);

    model.deletionArea().resolveRestoreConflict(second, RestoreConflictAnswer::renamed);
    EXPECT_TRUE(model.deletionArea().pendingRestoreConflicts().empty());
    ASSERT_TRUE(stored("web", second.suggestedName));
    // The old value lands under the second suggestion, and the A that took its place keeps
    // "newer".
    EXPECT_EQ(memory->secret("web", second.suggestedName)->value, toBytes("value of A"));
    EXPECT_EQ(memory->secret("web", "A")->value, toBytes("newer"));
    EXPECT_TRUE(listed().empty());
    // Everything is back, so the banner no longer offers an undo.
    EXPECT_FALSE(model.deletionArea().lastDeletion());
    EXPECT_FALSE(model.alert());
}

// The window answers with the conflict it read from the list the answer replaces.
TEST_F(DeletionModelTrash, ReplacingKeepsTheCurrentValueInRecentlyDeleted) {
    addSecret("web", "A");
    auto& model = loadedModel();
    model.deletionArea().deleteSecret({"web", "A"});
    // Goes straight to the store, so a live A with another value stands in the way when the
    // deleted one is restored.
    memory->addSecret({"web", "A", toBytes("newer"), {}});
    model.deletionArea().restoreTrashEntries({listedSecret("web", "A")});
    ASSERT_EQ(model.deletionArea().pendingRestoreConflicts().size(), 1u);
    model.deletionArea().resolveRestoreConflict(model.deletionArea().pendingRestoreConflicts()[0],
                                                RestoreConflictAnswer::replacing);
    EXPECT_TRUE(model.deletionArea().restoreFailures().empty());
    EXPECT_EQ(memory->secret("web", "A")->value, toBytes("value of A"));
    auto kept = listed();
    // The two values trade places: the restored entry leaves the list and the displaced value
    // enters it as replaced, so the list still holds exactly one.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].reason, TrashEntry::Reason::replaced);
    EXPECT_EQ(model.safe().storedValue(kept[0]), toBytes("newer"));
}

// A deletion or replacement stopped after its copy was kept leaves the secret live and in
// Recently Deleted. The row says nothing is gone, and Restore only removes the copy.
TEST_F(DeletionModelTrash, AnEntryWhoseSecretIsStillInPlaceRestoresWithoutADuplicate) {
    addSecret("web", "A");
    addSecret("web", "B");
    addSecret("web", "C");
    auto& model = loadedModel();
    // Keeps a copy in Recently Deleted without removing the live secret, which is the state an
    // interrupted deletion or replacement leaves behind.
    const auto keepCopy = [&](const std::string& name, TrashEntry::Reason reason) {
        return model.safe().keepVerifiedCopy(*memory->rawItem(memory->service("web"), name), "web",
                                             name, TrashEntry::Kind::secret, reason, {});
    };
    const TrashEntry a = keepCopy("A", TrashEntry::Reason::deleted);
    const TrashEntry b = keepCopy("B", TrashEntry::Reason::replaced);
    // C was copied, then given another value: that copy is an older value, not this secret.
    const TrashEntry c = keepCopy("C", TrashEntry::Reason::replaced);
    // From here the name C matches its copy but the value doesn't, so being in place can't be
    // judged by name alone. The reload lets the model compare again.
    memory->saveSecret({"web", "C", toBytes("newer"), {}});
    model.reload();
    EXPECT_EQ(model.deletionArea().trashEntriesInPlace(), (std::set<std::string>{a.id, b.id}));
    std::map<std::string, bool> inPlace;
    for (const auto& row : model.deletionArea().trashRows())
        inPlace[row.id] = row.stillInPlace();
    EXPECT_EQ(inPlace, (std::map<std::string, bool>{{a.id, true}, {b.id, true}, {c.id, false}}));

    model.deletionArea().restoreTrashEntries({a, b});
    EXPECT_FALSE(model.alert());
    EXPECT_TRUE(model.deletionArea().pendingRestoreConflicts().empty());
    std::vector<std::string> names;
    for (const auto& summary : memory->listSecrets("web"))
        names.push_back(summary.name);
    // Sorted because the order of the store's listing isn't what is tested here; a duplicate would
    // show up as a fourth name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"})) << "no duplicate";
    EXPECT_EQ(memory->secret("web", "A")->value, toBytes("value of A"));
    EXPECT_EQ(memory->secret("web", "B")->value, toBytes("value of B"));
    const auto rest = listed();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].id, c.id);

    // The older value of C still waits for the user's choice; nothing is overwritten unasked.
    model.deletionArea().restoreTrashEntries({c});
    ASSERT_EQ(model.deletionArea().pendingRestoreConflicts().size(), 1u);
    EXPECT_EQ(memory->secret("web", "C")->value, toBytes("newer"));
}

TEST_F(DeletionModelTrash, EmptyingRemovesOnlyWhatWasListed) {
    addSecret("web", "A");
    addSecret("web", "B");
    auto& model = loadedModel();
    model.deletionArea().deleteSecret({"web", "A"});
    // Pins down what the model has loaded: A only. The deletion of B that follows goes through the
    // safe, so the model's list doesn't include it.
    ASSERT_EQ(model.library().trashEntries().size(), 1u);
    // Another program deletes B after the window listed Recently Deleted.
    model.safe().deleteSecret("web", "B");

    model.deletionArea().emptyRecentlyDeleted();
    EXPECT_FALSE(model.alert());
    auto rest = listed();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].name, "B");
    // The undo record was for A, whose entry has now been removed for good, so there is nothing
    // left to undo.
    EXPECT_FALSE(model.deletionArea().lastDeletion());
}

TEST_F(DeletionModelTrash, WhilePausedNothingIsRestoredOrRemoved) {
    addSecret("web", "A");
    auto& model = loadedModel();
    model.deletionArea().deleteSecret({"web", "A"});
    model.onboardingArea().setAwaitingSync(true);
    // Reset after the deletion above, whose own writes would otherwise be counted. From here a
    // single write by restoring, deleting or emptying fails the test.
    store->resetCounts();
    model.deletionArea().restoreTrashEntries(model.library().trashEntries());
    model.deletionArea().deletePermanently(model.library().trashEntries());
    model.deletionArea().emptyRecentlyDeleted();
    EXPECT_EQ(store->writes(), 0);
    EXPECT_EQ(model.alert()->title, "Changes are paused");
    EXPECT_EQ(listed().size(), 1u);
}

TEST_F(DeletionModelTrash, TheConfirmationMentionsBackupsOnlyWhenTheyAreOn) {
    // Nothing here turns backups on, so the message must speak of Recently Deleted alone.
    auto& model = loadedModel();
    EXPECT_EQ(model.deletionArea().deletePermanentlyMessage(),
              "This removes it from Recently Deleted. It can't be undone in Orrindel.");
}

} // namespace
} // namespace orrindel::testing
