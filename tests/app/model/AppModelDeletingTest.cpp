/*
 * Deletes secrets and whole projects through the application model and checks the three things
 * each attempt leaves behind: the stored secrets, the alert and the record of the last deletion.
 * Secrets are seeded first, then the model is loaded, because deletions are asked for with the
 * summaries it loaded. A deletion moves secrets to Recently Deleted and records either their entry
 * IDs or a batch, and undo works from that record. Refused attempts must leave the store and the
 * record as they were.
 */
#include "tests/app/support/ModelFixture.h"

#include "app/onboarding/OnboardingModel.h"
#include "core/store/StoreError.h"

namespace orrindel::testing {
namespace {

using testsupport::StoreCall;
using testsupport::StoreOp;

class AppModelDeleting : public ModelFixture {
  public:
    // Runs before a test builds its model. Otherwise the first load that finds secrets could pause
    // changes, and the deletions would be refused.
    AppModelDeleting() { setupDoneBefore(); }
    // Searches what the fixture's model has loaded, so the model must exist and be loaded first. A
    // miss fails the test but returns an empty summary, so the test keeps running.
    SecretSummary summary(const std::string& project, const std::string& name) {
        for (const auto& s : model->allSummaries())
            if (s.project == project && s.name == name)
                return s;
        ADD_FAILURE() << "no summary " << project << "/" << name;
        return {};
    }
    // Asks the memory store directly, so the answer does not depend on the model having reloaded
    // its lists.
    bool stored(const std::string& project, const std::string& name) {
        return memory->secret(project, name).has_value();
    }
    // Lists secrets only and skips other kinds of entry. The names are sorted so that tests need
    // not rely on the order in which Recently Deleted returns them.
    std::vector<std::string> deletedNames() {
        std::vector<std::string> names;
        for (const auto& entry : model->safe().recentlyDeleted())
            if (entry.kind == TrashEntry::Kind::secret)
                names.push_back(entry.project + "/" + entry.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Matches on the operation and the secret's name, whatever the project, so deletions of other
    // names still succeed. The fault has no call limit here; the undo test lifts it with
    // clearFaults.
    void failDeleting(const std::string& name) {
        store->fail(
            [name](const StoreCall& call) {
                return call.op == StoreOp::deleteSecret && call.name == name;
            },
            std::make_exception_ptr(StoreError::unavailable("The keyring is locked.")));
    }
};

TEST_F(AppModelDeleting, ASecondFailureLeavesTheFirstDeletedAndUndoable) {
    for (auto name : {"A", "B", "C"})
        addSecret("web", name);
    auto& model = loadedModel();
    failDeleting("B");
    // The list is worked through in order and stops at the first failure: A is deleted, B fails
    // and C is never tried. That gives 1 of 3, with C named separately from B.
    model.deleteSecrets({summary("web", "A"), summary("web", "B"), summary("web", "C")});

    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Deleted 1 of 3 secrets");
    EXPECT_EQ(model.alert()->message,
              "B couldn't be deleted: " +
                  std::string(StoreError::unavailable("The keyring is locked.").what()) +
                  " C wasn't deleted.");
    ASSERT_TRUE(model.lastDeletion());
    EXPECT_EQ(model.lastDeletion()->message, "Deleted A.");
    EXPECT_EQ(model.lastDeletion()->actionName, "Delete A");
    // A deletion of listed secrets is recorded by entry ID and has no batch; a project deletion is
    // recorded the other way round.
    EXPECT_EQ(model.lastDeletion()->entryIDs.size(), 1u);
    EXPECT_FALSE(model.lastDeletion()->batch);
    EXPECT_FALSE(stored("web", "A"));
    EXPECT_TRUE(stored("web", "B"));
    EXPECT_TRUE(stored("web", "C"));
    EXPECT_EQ(deletedNames(), (std::vector<std::string>{"web/A"}));

    store->clearFaults();
    // The old alert is cleared so that the check after the undo speaks about the undo alone.
    model.setAlert(std::nullopt);
    model.undoLastDeletion();
    EXPECT_FALSE(model.alert());
    EXPECT_FALSE(model.lastDeletion());
    EXPECT_TRUE(stored("web", "A"));
    // The value must come back too; a restored name with other contents would pass the check
    // above.
    EXPECT_EQ(memory->secret("web", "A")->value, toBytes("value of A"));
    EXPECT_TRUE(deletedNames().empty());
}

TEST_F(AppModelDeleting, AFailureOnTheLastSecretNamesNoOthers) {
    for (auto name : {"A", "B", "C"})
        addSecret("web", name);
    auto& model = loadedModel();
    failDeleting("C");
    // The failing secret is the last of three, so two are done and there is no remainder to
    // report.
    model.deleteSecrets({summary("web", "A"), summary("web", "B"), summary("web", "C")});

    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Deleted 2 of 3 secrets");
    // Both the singular and the plural wording are searched for, since either would mean that a
    // sentence about untouched secrets was added.
    EXPECT_EQ(model.alert()->message.find("wasn't"), std::string::npos);
    EXPECT_EQ(model.alert()->message.find("weren't"), std::string::npos);
    ASSERT_TRUE(model.lastDeletion());
    // With more than one secret deleted, the record gives a count in place of the name used for a
    // single one.
    EXPECT_EQ(model.lastDeletion()->message, "Deleted 2 secrets.");
    EXPECT_EQ(model.lastDeletion()->actionName, "Delete 2 Secrets");
    EXPECT_EQ(deletedNames(), (std::vector<std::string>{"web/A", "web/B"}));
    EXPECT_TRUE(stored("web", "C"));
}

TEST_F(AppModelDeleting, PartialFailureTexts) {
    struct Case {
        // Position of the secret that failed. As the work stops there, it is also the number
        // already done.
        std::size_t index;
        std::string message;
    };
    std::vector<SecretSummary> list;
    for (auto name : {"A", "B", "C", "D"})
        list.push_back({"web", name});
    // Names after the failing position form the last sentence. At index 1, B failed, one of four
    // is done, and C and D follow with "weren't"; at index 2 only D is left and takes "wasn't"; at
    // index 3 nothing is left and the text ends with the reason.
    const std::vector<Case> cases = {
        {0, "A couldn't be moved: why B, C, and D weren't moved."},
        {1, "B couldn't be moved: why C and D weren't moved."},
        {2, "C couldn't be moved: why D wasn't moved."},
        {3, "D couldn't be moved: why"},
    };
    for (const auto& c : cases) {
        auto text = AppModel::partialFailureText("Moved", "couldn't be moved", c.index, list,
                                                 list[c.index], "why");
        EXPECT_EQ(text.title, "Moved " + std::to_string(c.index) + " of 4 secrets");
        EXPECT_EQ(text.message, c.message);
    }
    std::vector<SecretSummary> one{{"web", "A"}};
    EXPECT_EQ(AppModel::partialFailureText("Deleted", "x", 0, one, one[0], "y").title,
              "Deleted 0 of 1 secrets");
}

TEST_F(AppModelDeleting, UnsavedChangesAndPauseChangeNothing) {
    addSecret("web", "A");
    addSecret("web", "B");
    auto& model = loadedModel();
    model.setSidebarSelection(SidebarItem::project("web"));
    // The edited secret is B while the first attempt below is to delete A. An open edit blocks
    // deleting other secrets as well, and the alert names the edited one.
    model.setSelectedSecretIDs({"web/B"});
    model.setDetailHasUnsavedChanges(true);
    model.deleteSecret(summary("web", "A"));
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Unsaved changes");
    EXPECT_EQ(model.alert()->message, "Save or revert your changes to B before deleting it.");
    // The alert is not cleared between these attempts: each unsaved-changes refusal replaces the
    // one shown before.
    model.deleteSecrets({summary("web", "A"), summary("web", "B")});
    EXPECT_EQ(model.alert()->message, "Save or revert your changes to B before deleting other "
                                      "secrets.");
    model.deleteProject("web");
    EXPECT_EQ(model.alert()->message, "Save or revert your changes first.");

    model.setDetailHasUnsavedChanges(false);
    // Needed before the pause is tested, because a refusal for the pause puts up no alert while
    // another one is showing.
    model.setAlert(std::nullopt);
    model.onboardingArea().setAwaitingSync(true);
    model.deleteSecrets({summary("web", "A"), summary("web", "B")});
    EXPECT_EQ(model.alert()->title, "Changes are paused");
    // Covers all four refused attempts above, including the one stopped by the pause.
    EXPECT_EQ(store->writes(), 0);
    EXPECT_TRUE(stored("web", "A"));
    EXPECT_FALSE(model.lastDeletion());
}

TEST_F(AppModelDeleting, TheUndoActionIsRegisteredOnlyWhileChangesAreAllowed) {
    addSecret("web", "A");
    auto& model = loadedModel();
    fakes::RecordingUndoRegistrar undo;
    // With no deletion recorded yet, registering adds no action.
    model.registerDeletionUndo(undo);
    EXPECT_TRUE(undo.actions.empty());

    model.deleteSecret(summary("web", "A"));
    model.registerDeletionUndo(undo);
    ASSERT_EQ(undo.actions.size(), 1u);
    EXPECT_EQ(undo.actions[0].name, "Delete A");

    model.onboardingArea().setAwaitingSync(true);
    // Taken just before the call, so the next check shows that registering during a pause removes
    // the old action once and adds none in its place.
    const int removals = undo.removals;
    model.registerDeletionUndo(undo);
    EXPECT_EQ(undo.removals, removals + 1);
    EXPECT_TRUE(undo.actions.empty());

    model.onboardingArea().setAwaitingSync(false);
    // The end of the pause does not bring the action back by itself in this test; it is registered
    // again from the record that survived the pause.
    model.registerDeletionUndo(undo);
    undo.undoLast();
    EXPECT_TRUE(stored("web", "A"));
    EXPECT_TRUE(deletedNames().empty());
    EXPECT_FALSE(model.lastDeletion());
}

TEST_F(AppModelDeleting, UndoAfterTheEntriesWereRemovedElsewhereHasNothingToUndo) {
    addSecret("web", "A");
    auto& model = loadedModel();
    model.deleteSecret(summary("web", "A"));
    // Empties Recently Deleted behind the model's back. Going through deletePermanently would
    // adjust the record, and the undo would not meet entries that have vanished.
    model.safe().deleteAllNow(model.safe().recentlyDeleted());
    model.undoLastDeletion();
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Nothing to undo");
    EXPECT_EQ(model.alert()->message,
              "It's no longer in Recently Deleted, so there was nothing to restore.");
    EXPECT_FALSE(stored("web", "A"));
    // The record is dropped although nothing was restored, so the same useless undo is not offered
    // again.
    EXPECT_FALSE(model.lastDeletion());
}

TEST_F(AppModelDeleting, RemovingPartOfARecordKeepsItsID) {
    addSecret("web", "A");
    addSecret("web", "B");
    auto& model = loadedModel();
    model.deleteSecrets({summary("web", "A"), summary("web", "B")});
    // A copy, because the model's own record shrinks below and has to be compared with how it was.
    const auto record = *model.lastDeletion();
    // Stops the test here if an ID is missing, since both positions are indexed later.
    ASSERT_EQ(record.entryIDs.size(), 2u);
    model.setUndoBannerHiddenID(record.id);

    std::vector<TrashEntry> first;
    for (const auto& entry : model.trashEntries())
        if (entry.id == record.entryIDs[0])
            first.push_back(entry);
    model.deletePermanently(first);
    ASSERT_TRUE(model.lastDeletion());
    // The hidden banner was remembered by this ID, so a record with a new ID would no longer match
    // it.
    EXPECT_EQ(model.lastDeletion()->id, record.id);
    // The text still describes the deletion as it was made, two secrets, while the list of IDs
    // holds only what can still be restored.
    EXPECT_EQ(model.lastDeletion()->message, "Deleted 2 secrets.");
    EXPECT_EQ(model.lastDeletion()->entryIDs, (std::vector<std::string>{record.entryIDs[1]}));
    EXPECT_EQ(deletedNames(), (std::vector<std::string>{"web/B"}));

    // Entries of no record leave it alone.
    model.pruneLastDeletion({TrashEntry::unreadable("elsewhere")});
    EXPECT_EQ(model.lastDeletion()->entryIDs.size(), 1u);

    model.undoLastDeletion();
    EXPECT_TRUE(stored("web", "B"));
    EXPECT_FALSE(stored("web", "A"));
}

TEST_F(AppModelDeleting, AProjectDeletionIsOneBatchAndUndoesWhole) {
    addSecret("web", "A");
    addSecret("web", "B");
    auto& model = loadedModel();
    model.setSidebarSelection(SidebarItem::project("web"));
    model.deleteProject("web");

    EXPECT_FALSE(model.alert());
    ASSERT_TRUE(model.lastDeletion());
    EXPECT_EQ(model.lastDeletion()->message, "Deleted project web (2 secrets).");
    EXPECT_EQ(model.lastDeletion()->actionName, "Delete Project web");
    // The batch identifies what belongs to a project deletion, so an empty ID list here does not
    // mean that the record is used up.
    EXPECT_TRUE(model.lastDeletion()->entryIDs.empty());
    ASSERT_TRUE(model.lastDeletion()->batch);
    // The deleted project was the selected one, so the selection falls back to shared.
    EXPECT_EQ(model.selectedProject(), "shared");
    EXPECT_FALSE(projectExists("web"));
    EXPECT_EQ(deletedNames(), (std::vector<std::string>{"web/A", "web/B"}));

    // Removing one of the batch's entries keeps the record: the rest is still there.
    std::vector<TrashEntry> one;
    for (const auto& entry : model.trashEntries())
        if (entry.kind == TrashEntry::Kind::secret && entry.name == "A")
            one.push_back(entry);
    const auto id = model.lastDeletion()->id;
    model.deletePermanently(one);
    ASSERT_TRUE(model.lastDeletion());
    EXPECT_EQ(model.lastDeletion()->id, id);

    model.undoLastDeletion();
    EXPECT_FALSE(model.alert()) << model.alert()->message;
    EXPECT_TRUE(projectExists("web"));
    EXPECT_TRUE(stored("web", "B"));
    EXPECT_FALSE(stored("web", "A"));
    // Checks every kind of entry, not just secrets as deletedNames does: the undo must leave
    // nothing of the project behind.
    EXPECT_TRUE(model.safe().recentlyDeleted().empty());
}

TEST_F(AppModelDeleting, SharedIsRefusedAndRecordsNothing) {
    addSecret("shared", "A");
    auto& model = loadedModel();
    model.deleteProject("shared");
    ASSERT_TRUE(model.alert());
    // This is the title given to an error from the store, so the refusal appears like any other
    // store failure.
    EXPECT_EQ(model.alert()->title, "Something went wrong");
    EXPECT_FALSE(model.lastDeletion());
    EXPECT_TRUE(stored("shared", "A"));
}

} // namespace
} // namespace orrindel::testing
