/*
 * Checks saving edits to a secret, adding one and reading a value, with the conflicts that arise
 * when another computer changes the same keyring. A typical test stores a secret, loads the model,
 * takes the listed summary and builds a SecretEdit on it; changes made to memory after the load
 * play the other computer. saveEdits() then gets the summary as it was listed and has to cope with
 * what is stored by now. Results are read back from memory, while the wrapping store counts calls
 * and injects failures.
 */
#include "tests/app/support/ModelFixture.h"

#include "app/editing/EditingModel.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "core/store/StoreError.h"

namespace orrindel::testing {
namespace {

using testsupport::StoreOp;

class EditingModelSecrets : public ModelFixture {
  public:
    EditingModelSecrets() { setupDoneBefore(); }
    // A text secret with both dates, as the New Secret sheet stores it.
    void storeSecret(const std::string& project, const std::string& name, const std::string& value,
                     SecretMetadata metadata = {}) {
        // "shared" exists from the start. Another project is created with its first secret and
        // left alone after that.
        if (project != "shared" && !projectExists(project))
            memory->createProject(project);
        // Dates a test gives are kept. The fixed 100 and 200 let it tell an untouched date from
        // one set to clock->now().
        if (!metadata.added)
            metadata.added = Date{100};
        if (!metadata.modified)
            metadata.modified = Date{200};
        // Written beneath the counting store, so setup shows up neither in its counts nor in its
        // planned failures.
        memory->addSecret({project, name, toBytes(value), metadata});
    }
    // Reads what is really stored, not the model's list. A missing secret fails the test but gives
    // back an empty Secret, so the remaining checks still run.
    Secret stored(const std::string& project, const std::string& name) {
        auto secret = memory->secret(project, name);
        EXPECT_TRUE(secret) << project << "/" << name;
        return secret.value_or(Secret{});
    }
    // An edit that changes nothing of the secret as listed.
    static SecretEdit unchanged(const SecretSummary& s) {
        // Name and note are always part of an edit, so they are filled from the listing; a missing
        // note turns into an empty one, which saving turns back into none. The fields left unset,
        // such as tags and newValue, mean no change.
        return {.name = s.name, .note = s.metadata.note.value_or("")};
    }
    void expectAlert(const std::string& title, const std::string& message) {
        ASSERT_TRUE(model->alert());
        EXPECT_EQ(model->alert()->title, title);
        EXPECT_EQ(model->alert()->message, message);
    }
};

TEST_F(EditingModelSecrets, AValueReplacedElsewhereAfterItWasRevealedIsNotOverwritten) {
    storeSecret("shared", "API_KEY", "old");
    auto& model = loadedModel();
    const auto listed = summary("shared/API_KEY");
    ASSERT_EQ(model.editingArea().secretValue(listed), toBytes("old"));
    // The other computer's write, made after the reveal. It goes to memory directly, so the model
    // still lists the old state.
    memory->saveSecret(
        {"shared", "API_KEY", toBytes("other"), stored("shared", "API_KEY").metadata});

    SecretEdit edit = unchanged(listed);
    // What the user saw before editing. The store now holds "other", which is neither this nor the
    // new "mine", so saving would destroy a value the user never saw.
    edit.revealedText = "old";
    edit.newValue = toBytes("mine");
    EXPECT_FALSE(model.editingArea().saveEdits(listed, edit));
    expectAlert("Not saved", "API_KEY changed on another computer after you revealed it. Your "
                             "edit wasn't saved. Reveal it again to see the new value.");
    EXPECT_EQ(stored("shared", "API_KEY").value, toBytes("other"));
    EXPECT_TRUE(model.library().trashEntries().empty()) << "nothing was replaced";
}

TEST_F(EditingModelSecrets, AValueReplacedElsewhereWithWhatTheUserTypedIsSaved) {
    storeSecret("shared", "API_KEY", "old");
    auto& model = loadedModel();
    const auto listed = summary("shared/API_KEY");
    memory->saveSecret(
        {"shared", "API_KEY", toBytes("mine"), stored("shared", "API_KEY").metadata});
    SecretEdit edit = unchanged(listed);
    edit.revealedText = "old";
    // The store differs from the revealed "old" but already holds this very value, so nobody's
    // work would be lost and there is no conflict.
    edit.newValue = toBytes("mine");
    EXPECT_TRUE(model.editingArea().saveEdits(listed, edit));
    EXPECT_FALSE(model.alert());
}

TEST_F(EditingModelSecrets, ANewValueWithoutARevealIsNotComparedAndTheOldOneIsKept) {
    storeSecret("shared", "API_KEY", "old");
    auto& model = loadedModel();
    const auto listed = summary("shared/API_KEY");
    memory->saveSecret(
        {"shared", "API_KEY", toBytes("other"), stored("shared", "API_KEY").metadata});
    SecretEdit edit = unchanged(listed);
    // With revealedText unset there is nothing to compare: the user replaces the value unseen.
    // "other" is overwritten, and the trash entry is what keeps it recoverable.
    edit.newValue = toBytes("mine");
    EXPECT_TRUE(model.editingArea().saveEdits(listed, edit));
    EXPECT_EQ(stored("shared", "API_KEY").value, toBytes("mine"));
    EXPECT_EQ(stored("shared", "API_KEY").metadata.modified, clock->now());
    ASSERT_EQ(model.library().trashEntries().size(), 1u)
        << "the replaced value is in Recently Deleted";
    EXPECT_EQ(model.library().trashEntries()[0].reason, TrashEntry::Reason::replaced);
    EXPECT_EQ(model.selection().selectedSecretIDs(), (std::set<std::string>{"shared/API_KEY"}));
}

TEST_F(EditingModelSecrets, ASaveWithNothingEditedWritesNothing) {
    storeSecret("shared", "API_KEY", "v", {.note = "n", .tags = std::vector<std::string>{"a"}});
    auto& model = loadedModel();
    const auto listed = summary("shared/API_KEY");
    SecretEdit edit = unchanged(listed);
    // Tags and the hide choice are set here, but to what is stored already. A field counts as
    // edited by its difference, not by being present.
    edit.tags = std::vector<std::string>{"a"};
    edit.hideInAgentOutput = listed.metadata.hideInAgentOutput;
    EXPECT_TRUE(model.editingArea().saveEdits(listed, edit));
    EXPECT_EQ(store->writes(), 0);
    EXPECT_EQ(stored("shared", "API_KEY").metadata.modified, Date{200});
}

TEST_F(EditingModelSecrets, MissingStoredDatesAreWrittenFromTheSummaryOnce) {
    // Added without storeSecret(), which would fill in the dates this test needs to be missing.
    memory->addSecret({"shared", "API_KEY", toBytes("v"), {}});
    auto& model = loadedModel();
    // The keyring lists the item's own dates when the metadata has none.
    SecretSummary listed = summary("shared/API_KEY");
    // Set by hand to stand for the item's own dates, distinct from each other and from the clock.
    listed.added = Date{10};
    listed.modified = Date{20};
    EXPECT_TRUE(model.editingArea().saveEdits(listed, unchanged(listed)));
    // The edit itself is empty, so the missing dates are the sole reason to write. Metadata alone
    // is updated, the value is not rewritten, and the modification date is the listed 20, not the
    // present time.
    EXPECT_EQ(store->count(StoreOp::updateMetadata), 1);
    EXPECT_EQ(store->count(StoreOp::saveSecret), 0);
    const auto metadata = stored("shared", "API_KEY").metadata;
    EXPECT_EQ(metadata.added, Date{10});
    EXPECT_EQ(metadata.modified, Date{20});
}

TEST_F(EditingModelSecrets, WhatMovesTheModificationDate) {
    struct Case {
        const char* what;
        std::function<void(SecretEdit&)> change;
        // Whether the modification date becomes the clock's now or stays at the stored 200.
        bool moves;
        std::function<void(const SecretMetadata&)> check;
    };
    const Case cases[] = {
        {"a note of blanks is kept as typed", [](SecretEdit& e) { e.note = "  "; }, true,
         [](const SecretMetadata& m) { EXPECT_EQ(m.note, "  "); }},
        {"an empty note becomes none", [](SecretEdit& e) { e.note = ""; }, true,
         [](const SecretMetadata& m) { EXPECT_FALSE(m.note); }},
        {"the same tags in another order",
         [](SecretEdit& e) {
             // "A" folds into "a" and the order doesn't count, so this is the stored pair a, b
             // again and the date stays.
             e.tags = std::vector<std::string>{"b", "a", "A"};
         },
         false,
         [](const SecretMetadata& m) {
             EXPECT_EQ(m.tags, (std::vector<std::string>{"a", "b"}));
         }},
        {"tags that normalise to nothing",
         [](SecretEdit& e) {
             // Neither entry leaves a usable tag, so the two stored tags are removed. That is a
             // real change, and the result is no tags at all rather than an empty list.
             e.tags = std::vector<std::string>{"  ", "!!"};
         },
         true, [](const SecretMetadata& m) { EXPECT_FALSE(m.tags); }},
        {"the hide choice", [](SecretEdit& e) { e.hideInAgentOutput = std::optional(true); }, true,
         [](const SecretMetadata& m) { EXPECT_EQ(m.hideInAgentOutput, true); }},
        {"the same value again", [](SecretEdit& e) { e.newValue = toBytes("v"); }, false,
         [](const SecretMetadata&) {}},
    };
    for (const auto& c : cases) {
        // Each case needs the dates and tags as first stored, which the case before may have
        // changed. Both stores are replaced, since the counting one wraps the other, and this has
        // to precede loadedModel() for the model to use them.
        memory = std::make_shared<InMemoryStore>();
        store = std::make_shared<testsupport::FaultyStore>(memory);
        storeSecret("shared", "API_KEY", "v",
                    {.note = "note", .tags = std::vector<std::string>{"a", "b"}});
        loadedModel();
        const auto listed = summary("shared/API_KEY");
        SecretEdit edit = unchanged(listed);
        c.change(edit);
        EXPECT_TRUE(model->editingArea().saveEdits(listed, edit)) << c.what;
        const auto metadata = stored("shared", "API_KEY").metadata;
        EXPECT_EQ(metadata.modified, c.moves ? clock->now() : Date{200}) << c.what;
        // The date of adding stays at 100 whatever was edited.
        EXPECT_EQ(metadata.added, Date{100}) << c.what;
        c.check(metadata);
    }
}

TEST_F(EditingModelSecrets, AFileValueTakesTheFilesKindNameAndSize) {
    storeSecret("shared", "CERT", "old", {.note = "kept"});
    auto& model = loadedModel();
    const auto listed = summary("shared/CERT");
    SecretEdit edit = unchanged(listed);
    edit.newValue = toBytes("PEM");
    // Only what describes the file is taken from here: kind, name and size. The note belongs to
    // the edit, so "kept" has to survive the different one given here.
    edit.fileMetadata = SecretMetadata{
        .kind = SecretKind::file, .filename = "cert.pem", .byteCount = 3, .note = "not taken"};
    EXPECT_TRUE(model.editingArea().saveEdits(listed, edit));
    const auto saved = stored("shared", "CERT");
    EXPECT_EQ(saved.value, toBytes("PEM"));
    EXPECT_EQ(saved.metadata.kind, SecretKind::file);
    EXPECT_EQ(saved.metadata.filename, "cert.pem");
    EXPECT_EQ(saved.metadata.byteCount, 3);
    EXPECT_EQ(saved.metadata.note, "kept");
}

TEST_F(EditingModelSecrets, RenamingMovesTheSecretAndSelectsIt) {
    storeSecret("web", "OLD_NAME", "v");
    auto& model = loadedModel();
    const auto listed = summary("web/OLD_NAME");
    SecretEdit edit = unchanged(listed);
    edit.name = "NEW_NAME";
    EXPECT_TRUE(model.editingArea().saveEdits(listed, edit));
    EXPECT_FALSE(memory->secret("web", "OLD_NAME"));
    EXPECT_EQ(stored("web", "NEW_NAME").value, toBytes("v"));
    EXPECT_EQ(store->count(StoreOp::moveSecret), 1);
    // The ID is made of project and name, so the rename changes it. A selection left on
    // web/OLD_NAME would point at nothing.
    EXPECT_EQ(model.selection().selectedSecretIDs(), (std::set<std::string>{"web/NEW_NAME"}));
}

TEST_F(EditingModelSecrets, RenamingOntoATakenNameFailsBeforeAnythingIsWritten) {
    storeSecret("web", "A", "a");
    storeSecret("web", "B", "b");
    auto& model = loadedModel();
    const auto listed = summary("web/A");
    SecretEdit edit = unchanged(listed);
    edit.name = "B";
    // The new value makes the order visible: if it were written before the name was checked, A
    // would hold "new a" although the save failed.
    edit.newValue = toBytes("new a");
    EXPECT_FALSE(model.editingArea().saveEdits(listed, edit));
    expectAlert("Something went wrong", "B already exists in this project.");
    EXPECT_EQ(store->writes(), 0);
    EXPECT_EQ(stored("web", "A").value, toBytes("a"));
}

TEST_F(EditingModelSecrets, RefusedSaves) {
    storeSecret("shared", "API_KEY", "v");
    struct Case {
        const char* what;
        // Runs after the load and may alter the listed summary, the edit or the store itself, so
        // one table covers refusals from all three.
        std::function<void(SecretSummary&, SecretEdit&)> arrange;
        std::string message;
    };
    const Case cases[] = {
        {"an invalid name", [](SecretSummary&, SecretEdit& e) { e.name = "api key"; },
         "\"api key\" isn't a valid name."},
        {"unreadable details", [](SecretSummary& s, SecretEdit&) { s.isReadOnly = true; },
         "API_KEY's details couldn't be read, so Orrindel won't change it. It may have been "
         "saved by a newer version of Orrindel."},
        {"a secret deleted elsewhere",
         [this](SecretSummary&, SecretEdit&) { memory->deleteSecret("shared", "API_KEY"); },
         "API_KEY no longer exists. It may have been deleted on another computer."},
    };
    for (const auto& c : cases) {
        loadedModel();
        SecretSummary listed = summary("shared/API_KEY");
        SecretEdit edit = unchanged(listed);
        // A real change, so that a save with nothing to do can't pass for a refusal. A case may
        // still alter the edit afterwards.
        edit.newValue = toBytes("new");
        c.arrange(listed, edit);
        EXPECT_FALSE(model->editingArea().saveEdits(listed, edit)) << c.what;
        expectAlert("Something went wrong", c.message);
        EXPECT_EQ(store->writes(), 0) << c.what;
        // The case that deletes the secret leaves the store without it. Putting it back keeps the
        // cases independent of their order.
        if (!memory->secret("shared", "API_KEY"))
            storeSecret("shared", "API_KEY", "v");
    }
}

TEST_F(EditingModelSecrets, NothingIsSavedWhileChangesArePaused) {
    storeSecret("shared", "API_KEY", "v");
    auto& model = loadedModel();
    model.onboardingArea().setAwaitingSync(true);
    // The count starts after the pause is set, so it covers the refused save alone.
    store->resetCounts();
    const auto listed = summary("shared/API_KEY");
    SecretEdit edit = unchanged(listed);
    edit.note = "new";
    EXPECT_FALSE(model.editingArea().saveEdits(listed, edit));
    EXPECT_EQ(model.alert()->title, "Changes are paused");
    EXPECT_EQ(store->calls(), 0);
}

// The secret under an unsaved edit vanished elsewhere: the load keeps the edit as an orphan.
class EditingModelOrphanedEdit : public EditingModelSecrets {
  public:
    // Brings the model to the state these tests start from and returns the summary of the vanished
    // secret. API_KEY sits at position 5000 and OTHER at 1000, so a place worked out anew differs
    // from the old one.
    SecretSummary orphan() {
        storeSecret("web", "API_KEY", "v", {.note = "note", .position = 5000});
        storeSecret("web", "OTHER", "o", {.position = 1000});
        loadedModel();
        model->selection().setSelectedSecretIDs({"web/API_KEY"});
        // The selection and this flag must be set before the reload: they mark the secret as the
        // one being edited, whose summary is to be kept when the load no longer finds it.
        model->selection().setDetailHasUnsavedChanges(true);
        memory->deleteSecret("web", "API_KEY");
        model->reload();
        EXPECT_TRUE(model->library().orphanedSummary());
        // The alert and the counts of the setup are cleared, so a test sees only what its own save
        // causes.
        model->setAlert(std::nullopt);
        store->resetCounts();
        return *model->library().orphanedSummary();
    }
};

TEST_F(EditingModelOrphanedEdit, IsSavedAsANewSecret) {
    const auto listed = orphan();
    SecretEdit edit = unchanged(listed);
    edit.newValue = toBytes("kept");
    EXPECT_TRUE(model->editingArea().saveEdits(listed, edit));
    const auto saved = stored("web", "API_KEY");
    EXPECT_EQ(saved.value, toBytes("kept"));
    EXPECT_EQ(saved.metadata.note, "note");
    // The draft becomes a new secret: its date of adding is now, not the 100 it was stored with.
    // The note comes along.
    EXPECT_EQ(saved.metadata.added, clock->now());
    EXPECT_EQ(saved.metadata.modified, clock->now());
    // OTHER is at 1000, so the next place is 1000 + 1000 = 2000; the old 5000 is not used again.
    EXPECT_EQ(saved.metadata.position, 2000) << "after the project's other secrets";
    EXPECT_FALSE(model->library().orphanedSummary());
    EXPECT_EQ(model->selection().selectedSecretIDs(), (std::set<std::string>{"web/API_KEY"}));
}

TEST_F(EditingModelOrphanedEdit, WithoutANewValueThereIsNothingToSave) {
    const auto listed = orphan();
    // The stored value went with the secret and the edit brings none, so a save could only create
    // a secret without its value. The orphan stays, which leaves the user time to copy the rest.
    EXPECT_FALSE(model->editingArea().saveEdits(listed, unchanged(listed)));
    expectAlert("Not saved",
                "API_KEY no longer exists and its value isn't part of your changes, so there is "
                "nothing to save as a new secret. Copy anything you want to keep, then discard.");
    EXPECT_EQ(store->writes(), 0);
    EXPECT_TRUE(model->library().orphanedSummary());
}

TEST_F(EditingModelOrphanedEdit, ItsNameTakenAgainIsRefused) {
    const auto listed = orphan();
    SecretEdit edit = unchanged(listed);
    edit.newValue = toBytes("kept");
    // Runs just as the save calls addSecret, so the name is taken at the last moment, after any
    // earlier look at the store. The add itself has to refuse, and the value that arrived must
    // stay.
    store->beforeNext(StoreOp::addSecret, [](SecretStore& inner) {
        inner.addSecret({"web", "API_KEY", toBytes("arrived"), {}});
    });
    EXPECT_FALSE(model->editingArea().saveEdits(listed, edit));
    expectAlert("Not saved",
                "A secret named API_KEY exists again in web. Rename your draft to keep it, or "
                "discard it.");
    EXPECT_EQ(stored("web", "API_KEY").value, toBytes("arrived"));
}

TEST_F(EditingModelOrphanedEdit, ItsDeletedProjectIsCreatedAgain) {
    const auto listed = orphan();
    memory->deleteSecret("web", "OTHER");
    // The project goes on existing as long as a secret or this item of its own is left, so both
    // are removed. The assertion after it makes sure the save really starts without the project.
    memory->deleteRawItem(memory->service("web"), "__project__");
    ASSERT_FALSE(projectExists("web"));
    SecretEdit edit = unchanged(listed);
    edit.newValue = toBytes("kept");
    EXPECT_TRUE(model->editingArea().saveEdits(listed, edit));
    EXPECT_EQ(stored("web", "API_KEY").value, toBytes("kept"));
}

TEST_F(EditingModelSecrets, AddingDatesPlacesAndSelectsTheNewSecret) {
    storeSecret("web", "FIRST", "v", {.position = 3500});
    auto& model = loadedModel();
    EXPECT_TRUE(model.editingArea().addSecret({"web", "SECOND", toBytes("s"), {.note = "n"}}).done);
    const auto saved = stored("web", "SECOND");
    EXPECT_EQ(saved.metadata.added, clock->now());
    EXPECT_EQ(saved.metadata.modified, clock->now());
    // One step of 1000 after the last positioned secret: 3500 + 1000.
    EXPECT_EQ(saved.metadata.position, 4500);
    EXPECT_EQ(saved.metadata.note, "n");
    EXPECT_EQ(model.selection().selectedSecretIDs(), (std::set<std::string>{"web/SECOND"}));

    // "shared" holds no secrets here, so there is no position to continue from and none is made
    // up.
    EXPECT_TRUE(model.editingArea().addSecret({"shared", "THIRD", toBytes("t"), {}}).done);
    EXPECT_FALSE(stored("shared", "THIRD").metadata.position) << "no positioned neighbour";
}

TEST_F(EditingModelSecrets, AddingIsRefusedOverUnsavedChangesAndOnATakenName) {
    storeSecret("shared", "API_KEY", "v");
    auto& model = loadedModel();
    model.selection().setDetailHasUnsavedChanges(true);
    EXPECT_FALSE(model.editingArea().addSecret({"shared", "NEW", toBytes("n"), {}}).done);
    expectAlert("Unsaved changes", "Save or revert your changes first.");
    EXPECT_EQ(store->calls(), 0);

    // The flag has to be lowered first, or the unsaved changes would refuse this add too and the
    // taken name would not be tested.
    model.selection().setDetailHasUnsavedChanges(false);
    EXPECT_FALSE(model.editingArea().addSecret({"shared", "API_KEY", toBytes("n"), {}}).done);
    expectAlert("Something went wrong", "API_KEY already exists in this project.");
    EXPECT_EQ(stored("shared", "API_KEY").value, toBytes("v"));
}

TEST_F(EditingModelSecrets, ReadingAValue) {
    storeSecret("shared", "API_KEY", "v");
    auto& model = loadedModel();
    const auto listed = summary("shared/API_KEY");
    EXPECT_EQ(model.editingArea().secretValue(listed), toBytes("v"));

    // Fails one read only; the read after the deletion below reaches the store normally.
    store->fail(StoreOp::secret,
                std::make_exception_ptr(StoreError::unavailable("the service is locked")), 1);
    EXPECT_FALSE(model.editingArea().secretValue(listed));
    expectAlert("Something went wrong", "The keyring isn't available (the service is locked).");

    // Cleared so that the check below can tell that the missing secret raised no alert of its own.
    model.setAlert(std::nullopt);
    memory->deleteSecret("shared", "API_KEY");
    EXPECT_FALSE(model.editingArea().secretValue(listed));
    EXPECT_FALSE(model.alert()) << "a secret deleted meanwhile is no error";
    EXPECT_EQ(store->count(StoreOp::listProjects), 0) << "no reload";
}

} // namespace
} // namespace orrindel::testing
