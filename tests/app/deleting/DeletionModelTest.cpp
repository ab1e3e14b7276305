/*
 * Drives the deletion model through single, multiple and whole-project deletions and checks what
 * each leaves behind in the store, in Recently Deleted, in the alert and in the record that undo
 * works from. The tests add secrets first and then load the model, because a deletion takes
 * summaries read from the loaded library. A deletion that removes something leaves a last-deletion
 * record; the banner text, the undo action and the undo itself all come from that record. Faults
 * and hooks are set on the store, while the outcome is read from the memory behind it and from the
 * safe.
 */
#include "tests/app/support/ModelFixture.h"

#include "app/deleting/DeletionModel.h"
#include "app/loading/LibraryModel.h"
#include "app/model/PartialFailure.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "core/store/StoreError.h"

namespace orrindel::testing {
namespace {

using testsupport::StoreCall;
using testsupport::StoreOp;

class DeletionModelDeleting : public ModelFixture {
  public:
    DeletionModelDeleting() { setupDoneBefore(); }
    // Looks the secret up in the loaded library, so the model must exist and already list it. A
    // missing one is reported as a test failure, but the test runs on with an empty summary.
    SecretSummary summary(const std::string& project, const std::string& name) {
        for (const auto& s : model->library().allSummaries())
            if (s.project == project && s.name == name)
                return s;
        ADD_FAILURE() << "no summary " << project << "/" << name;
        return {};
    }
    bool stored(const std::string& project, const std::string& name) {
        return memory->secret(project, name).has_value();
    }
    // Leaves out trash entries that aren't secrets, such as one for a project, and sorts the rest,
    // so expectations can be written in alphabetical order whatever order the safe lists them in.
    std::vector<std::string> deletedNames() {
        std::vector<std::string> names;
        for (const auto& entry : model->safe().recentlyDeleted())
            if (entry.kind == TrashEntry::Kind::secret)
                names.push_back(entry.project + "/" + entry.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Matches on the name alone, so a secret of that name would fail in whichever project it lies.
    // Deletions of other names go through, which is how a test gets a failure partway along a
    // list.
    void failDeleting(const std::string& name) {
        store->fail(
            [name](const StoreCall& call) {
                return call.op == StoreOp::deleteSecret && call.name == name;
            },
            std::make_exception_ptr(StoreError::unavailable("The keyring is locked.")));
    }
};

// The list is worked through in order and stops at the first failure: A goes, B fails, and C is
// not tried although nothing would have stopped it. The alert therefore gives the reason for B and
// names C as left over.
TEST_F(DeletionModelDeleting, ASecondFailureLeavesTheFirstDeletedAndUndoable) {
    for (auto name : {"A", "B", "C"})
        addSecret("web", name);
    auto& model = loadedModel();
    failDeleting("B");
    model.deletionArea().deleteSecrets(
        {summary("web", "A"), summary("web", "B"), summary("web", "C")});

    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Deleted 1 of 3 secrets");
    EXPECT_EQ(model.alert()->message,
              "B couldn't be deleted: " +
                  std::string(StoreError::unavailable("The keyring is locked.").what()) +
                  " C wasn't deleted.");
    // The record covers only what was really deleted. With one entry it reads like the deletion of
    // a single secret, "Deleted A.", not like one of three, and it has no batch, which a project's
    // deletion would have.
    ASSERT_TRUE(model.deletionArea().lastDeletion());
    EXPECT_EQ(model.deletionArea().lastDeletion()->message, "Deleted A.");
    EXPECT_EQ(model.deletionArea().lastDeletion()->actionName, "Delete A");
    EXPECT_EQ(model.deletionArea().lastDeletion()->entryIDs.size(), 1u);
    EXPECT_FALSE(model.deletionArea().lastDeletion()->batch);
    EXPECT_FALSE(stored("web", "A"));
    EXPECT_TRUE(stored("web", "B"));
    EXPECT_TRUE(stored("web", "C"));
    EXPECT_EQ(deletedNames(), (std::vector<std::string>{"web/A"}));

    store->clearFaults();
    // The partial failure's alert would otherwise still be set, and the check that undo raises
    // none would fail.
    model.setAlert(std::nullopt);
    model.deletionArea().undoLastDeletion();
    EXPECT_FALSE(model.alert());
    EXPECT_FALSE(model.deletionArea().lastDeletion());
    EXPECT_TRUE(stored("web", "A"));
    EXPECT_EQ(memory->secret("web", "A")->value, toBytes("value of A"));
    EXPECT_TRUE(deletedNames().empty());
}

// Another program stored a second item under the name: once the deleted one is gone, that item
// stands for the name and commands get its value, so the banner says so. The fake brings the
// hidden item forward as the keyring does, when the store is next asked for the names.
TEST_F(DeletionModelDeleting, TheBannerSaysWhenADuplicateTakesTheNamesPlace) {
    // What is deleted, which of those names a hidden duplicate then takes, and the banner
    // expected. One deleted secret makes the name needless in the second sentence ("its place");
    // with several deleted, the names taken over are listed.
    struct Case {
        std::vector<std::string> deleted;
        std::vector<std::string> hidden;
        std::string message;
    } cases[] = {
        {{"A"}, {}, "Deleted A."},
        {{"A"}, {"A"}, "Deleted A. A duplicate now takes its place."},
        {{"A", "B"}, {"B"}, "Deleted 2 secrets. A duplicate now takes the place of B."},
        {{"A", "B", "C"},
         {"A", "C"},
         "Deleted 3 secrets. Duplicates now take the place of A and C."},
    };
    for (const auto& c : cases) {
        // The cases share one store, so what a case leaves behind counts in the next. After the
        // second case the duplicate stands as A, so the third adds only B; that case leaves B, so
        // the fourth adds A and C.
        for (const auto& name : c.deleted)
            if (!stored("web", name))
                addSecret("web", name);
        auto& model = loadedModel();
        // Set after loading and before deleting, so the duplicates turn up during the deletion and
        // not in the list the summaries come from. The hook keeps its own copy of the names.
        store->beforeNext(StoreOp::accounts, [hidden = c.hidden](SecretStore& inner) {
            for (const auto& name : hidden)
                inner.addSecret({"web", name, toBytes("the other item's value"), {}});
        });
        std::vector<SecretSummary> summaries;
        for (const auto& name : c.deleted)
            summaries.push_back(summary("web", name));
        model.deletionArea().deleteSecrets(summaries);
        EXPECT_FALSE(model.alert());
        ASSERT_TRUE(model.deletionArea().lastDeletion()) << c.message;
        EXPECT_EQ(model.deletionArea().lastDeletion()->message, c.message);
    }
}

TEST_F(DeletionModelDeleting, AFailureOnTheLastSecretNamesNoOthers) {
    for (auto name : {"A", "B", "C"})
        addSecret("web", name);
    auto& model = loadedModel();
    failDeleting("C");
    model.deletionArea().deleteSecrets(
        {summary("web", "A"), summary("web", "B"), summary("web", "C")});

    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Deleted 2 of 3 secrets");
    // Nothing follows C in the list, so the sentence about secrets left over must be missing. Both
    // its singular and its plural form are looked for.
    EXPECT_EQ(model.alert()->message.find("wasn't"), std::string::npos);
    EXPECT_EQ(model.alert()->message.find("weren't"), std::string::npos);
    ASSERT_TRUE(model.deletionArea().lastDeletion());
    EXPECT_EQ(model.deletionArea().lastDeletion()->message, "Deleted 2 secrets.");
    EXPECT_EQ(model.deletionArea().lastDeletion()->actionName, "Delete 2 Secrets");
    EXPECT_EQ(deletedNames(), (std::vector<std::string>{"web/A", "web/B"}));
    EXPECT_TRUE(stored("web", "C"));
}

// The index is both the place of the failed secret and the number finished before it. With index 1
// of A to D, the title says "Moved 1 of 4 secrets", B is the one that failed, and C and D are left
// over. The reason is inserted as it stands, without a full stop added, so the caller's text has
// to bring its own.
TEST_F(DeletionModelDeleting, PartialFailureTexts) {
    struct Case {
        std::size_t index;
        std::string message;
    };
    std::vector<SecretSummary> list;
    for (auto name : {"A", "B", "C", "D"})
        list.push_back({"web", name});
    const std::vector<Case> cases = {
        {0, "A couldn't be moved: why B, C, and D weren't moved."},
        {1, "B couldn't be moved: why C and D weren't moved."},
        {2, "C couldn't be moved: why D wasn't moved."},
        {3, "D couldn't be moved: why"},
    };
    for (const auto& c : cases) {
        auto text =
            partialFailureText("Moved", "couldn't be moved", c.index, list, list[c.index], "why");
        EXPECT_EQ(text.title, "Moved " + std::to_string(c.index) + " of 4 secrets");
        EXPECT_EQ(text.message, c.message);
    }
    std::vector<SecretSummary> one{{"web", "A"}};
    EXPECT_EQ(partialFailureText("Deleted", "x", 0, one, one[0], "y").title,
              "Deleted 0 of 1 secrets");
}

// Unsaved edits to B block every kind of deletion tried here, even that of A alone, which isn't
// being edited. The selection is set before the flag because the messages name the selected
// secret.
TEST_F(DeletionModelDeleting, UnsavedChangesAndPauseChangeNothing) {
    addSecret("web", "A");
    addSecret("web", "B");
    auto& model = loadedModel();
    model.selection().setSidebarSelection(SidebarItem::project("web"));
    model.selection().setSelectedSecretIDs({"web/B"});
    model.selection().setDetailHasUnsavedChanges(true);
    model.deletionArea().deleteSecret(summary("web", "A"));
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Unsaved changes");
    EXPECT_EQ(model.alert()->message, "Save or revert your changes to B before deleting it.");
    model.deletionArea().deleteSecrets({summary("web", "A"), summary("web", "B")});
    EXPECT_EQ(model.alert()->message, "Save or revert your changes to B before deleting other "
                                      "secrets.");
    model.deletionArea().deleteProject("web");
    EXPECT_EQ(model.alert()->message, "Save or revert your changes first.");

    // Clears the first obstacle, so the pause is the only reason left to refuse.
    model.selection().setDetailHasUnsavedChanges(false);
    model.setAlert(std::nullopt);
    model.onboardingArea().setAwaitingSync(true);
    model.deletionArea().deleteSecrets({summary("web", "A"), summary("web", "B")});
    EXPECT_EQ(model.alert()->title, "Changes are paused");
    // Covers all four refused attempts together. The two secrets added at the start must not show
    // up in this count.
    EXPECT_EQ(store->writes(), 0);
    EXPECT_TRUE(stored("web", "A"));
    EXPECT_FALSE(model.deletionArea().lastDeletion());
}

// Registering brings the registrar in line with the present state: nothing before a deletion, one
// action after it, and none during a pause. The record itself outlives the pause, so registering
// again afterwards offers the same undo.
TEST_F(DeletionModelDeleting, TheUndoActionIsRegisteredOnlyWhileChangesAreAllowed) {
    addSecret("web", "A");
    auto& model = loadedModel();
    fakes::RecordingUndoRegistrar undo;
    model.deletionArea().registerDeletionUndo(undo);
    EXPECT_TRUE(undo.actions.empty());

    model.deletionArea().deleteSecret(summary("web", "A"));
    model.deletionArea().registerDeletionUndo(undo);
    ASSERT_EQ(undo.actions.size(), 1u);
    EXPECT_EQ(undo.actions[0].name, "Delete A");

    model.onboardingArea().setAwaitingSync(true);
    // Earlier registrations may have removed actions too, so only the increase is checked. Without
    // that removal, an action registered before the pause could still be run during it.
    const int removals = undo.removals;
    model.deletionArea().registerDeletionUndo(undo);
    EXPECT_EQ(undo.removals, removals + 1);
    EXPECT_TRUE(undo.actions.empty());

    model.onboardingArea().setAwaitingSync(false);
    model.deletionArea().registerDeletionUndo(undo);
    undo.undoLast();
    EXPECT_TRUE(stored("web", "A"));
    EXPECT_TRUE(deletedNames().empty());
    EXPECT_FALSE(model.deletionArea().lastDeletion());
}

TEST_F(DeletionModelDeleting, UndoAfterTheEntriesWereRemovedElsewhereHasNothingToUndo) {
    addSecret("web", "A");
    auto& model = loadedModel();
    model.deletionArea().deleteSecret(summary("web", "A"));
    // Empties the trash through the safe and not through the deletion model, so the record still
    // points at an entry that is gone. Undo finds that out, says so and drops the record.
    model.safe().deleteAllNow(model.safe().recentlyDeleted());
    model.deletionArea().undoLastDeletion();
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Nothing to undo");
    EXPECT_EQ(model.alert()->message,
              "It's no longer in Recently Deleted, so there was nothing to restore.");
    EXPECT_FALSE(stored("web", "A"));
    EXPECT_FALSE(model.deletionArea().lastDeletion());
}

TEST_F(DeletionModelDeleting, RemovingPartOfARecordKeepsItsID) {
    addSecret("web", "A");
    addSecret("web", "B");
    auto& model = loadedModel();
    model.deletionArea().deleteSecrets({summary("web", "A"), summary("web", "B")});
    // A copy, since the permanent deletion below changes the model's own record.
    const auto record = *model.deletionArea().lastDeletion();
    ASSERT_EQ(record.entryIDs.size(), 2u);
    // The hidden banner is remembered by the record's ID. If the shortened record got a new ID, it
    // would no longer match the hidden one.
    model.deletionArea().setUndoBannerHiddenID(record.id);

    std::vector<TrashEntry> first;
    for (const auto& entry : model.library().trashEntries())
        if (entry.id == record.entryIDs[0])
            first.push_back(entry);
    model.deletionArea().deletePermanently(first);
    ASSERT_TRUE(model.deletionArea().lastDeletion());
    EXPECT_EQ(model.deletionArea().lastDeletion()->id, record.id);
    // The message still tells what was done, two secrets deleted, while the entry IDs shrink to
    // what can still be restored.
    EXPECT_EQ(model.deletionArea().lastDeletion()->message, "Deleted 2 secrets.");
    EXPECT_EQ(model.deletionArea().lastDeletion()->entryIDs,
              (std::vector<std::string>{record.entryIDs[1]}));
    EXPECT_EQ(deletedNames(), (std::vector<std::string>{"web/B"}));

    // Entries of no record leave it alone.
    model.deletionArea().pruneLastDeletion({TrashEntry::unreadable("elsewhere")});
    EXPECT_EQ(model.deletionArea().lastDeletion()->entryIDs.size(), 1u);

    model.deletionArea().undoLastDeletion();
    EXPECT_TRUE(stored("web", "B"));
    EXPECT_FALSE(stored("web", "A"));
}

TEST_F(DeletionModelDeleting, AProjectDeletionIsOneBatchAndUndoesWhole) {
    addSecret("web", "A");
    addSecret("web", "B");
    auto& model = loadedModel();
    model.selection().setSidebarSelection(SidebarItem::project("web"));
    model.deletionArea().deleteProject("web");

    EXPECT_FALSE(model.alert());
    ASSERT_TRUE(model.deletionArea().lastDeletion());
    EXPECT_EQ(model.deletionArea().lastDeletion()->message, "Deleted project web (2 secrets).");
    EXPECT_EQ(model.deletionArea().lastDeletion()->actionName, "Delete Project web");
    // A project's record points to its entries through the batch and lists no IDs, the reverse of
    // a record for chosen secrets.
    EXPECT_TRUE(model.deletionArea().lastDeletion()->entryIDs.empty());
    ASSERT_TRUE(model.deletionArea().lastDeletion()->batch);
    // The selected project no longer exists, so the selection moves to the shared one.
    EXPECT_EQ(model.selection().selectedProject(), "shared");
    EXPECT_FALSE(projectExists("web"));
    EXPECT_EQ(deletedNames(), (std::vector<std::string>{"web/A", "web/B"}));

    // Removing one of the batch's entries keeps the record: the rest is still there.
    std::vector<TrashEntry> one;
    for (const auto& entry : model.library().trashEntries())
        if (entry.kind == TrashEntry::Kind::secret && entry.name == "A")
            one.push_back(entry);
    const auto id = model.deletionArea().lastDeletion()->id;
    model.deletionArea().deletePermanently(one);
    ASSERT_TRUE(model.deletionArea().lastDeletion());
    EXPECT_EQ(model.deletionArea().lastDeletion()->id, id);

    model.deletionArea().undoLastDeletion();
    // The message is read only if the check fails, which is when there is an alert to read it
    // from.
    EXPECT_FALSE(model.alert()) << model.alert()->message;
    EXPECT_TRUE(projectExists("web"));
    EXPECT_TRUE(stored("web", "B"));
    EXPECT_FALSE(stored("web", "A"));
    EXPECT_TRUE(model.safe().recentlyDeleted().empty());
}

// An undo tells which secrets it put back, once the library lists them again; a secret whose name
// was taken meanwhile waits for the conflict's answer and is not among them.
TEST_F(DeletionModelDeleting, AnUndoTellsWhichSecretsItPutBack) {
    addSecret("web", "A");
    addSecret("web", "B");
    auto& model = loadedModel();
    // One list for each time the signal arrives, so an undo that tells twice is caught as well as
    // one that tells the wrong names.
    std::vector<std::vector<std::string>> told;
    bool listed = true;
    QObject::connect(&model.deletionArea(), &DeletionModel::deletionUndone,
                     [&](const std::vector<std::string>& restored) {
                         told.push_back(restored);
                         std::sort(told.back().begin(), told.back().end());
                         // Looked up while the signal is being handled, because a library
                         // refreshed only afterwards would pass a later check. The flag is not
                         // reset between cases: one miss fails the rest.
                         for (const auto& id : restored)
                             listed = listed && std::any_of(model.library().allSummaries().begin(),
                                                            model.library().allSummaries().end(),
                                                            [&](const SecretSummary& s) {
                                                                return s.id() == id;
                                                            });
                     });
    // The order matters: each undo puts back the secrets the next case deletes. The last case
    // leaves A's old value waiting on a conflict, so it can't come earlier. Its empty expectation
    // means no signal at all, not a signal with an empty list.
    struct Case {
        const char* name;
        std::function<void()> remove;
        std::vector<std::vector<std::string>> told;
    } cases[] = {
        {"one secret",
         [&] { model.deletionArea().deleteSecret(summary("web", "A")); },
         {{"web/A"}}},
        {"two secrets",
         [&] {
             model.deletionArea().deleteSecrets({summary("web", "A"), summary("web", "B")});
         },
         {{"web/A", "web/B"}}},
        {"the project", [&] { model.deletionArea().deleteProject("web"); }, {{"web/A", "web/B"}}},
        {"a name taken since",
         [&] {
             model.deletionArea().deleteSecret(summary("web", "A"));
             memory->addSecret({"web", "A", toBytes("another value"), {}});
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        c.remove();
        ASSERT_TRUE(model.deletionArea().lastDeletion());
        model.deletionArea().undoLastDeletion();
        EXPECT_FALSE(model.alert());
        EXPECT_EQ(told, c.told);
        EXPECT_TRUE(listed);
    }
    // Only the last case may leave a conflict; a second one would mean that an ordinary undo had
    // met a name already taken.
    EXPECT_EQ(model.deletionArea().pendingRestoreConflicts().size(), 1u);
}

// The shared project can't be deleted: the attempt ends in an alert, its secret stays, and there
// is no record that undo could offer.
TEST_F(DeletionModelDeleting, SharedIsRefusedAndRecordsNothing) {
    addSecret("shared", "A");
    auto& model = loadedModel();
    model.deletionArea().deleteProject("shared");
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Something went wrong");
    EXPECT_FALSE(model.deletionArea().lastDeletion());
    EXPECT_TRUE(stored("shared", "A"));
}

} // namespace
} // namespace orrindel::testing
