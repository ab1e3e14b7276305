/*
 * Checks creating, renaming, moving and sorting projects through editingArea(), with the resulting
 * order, selection, alerts and store traffic. Setup is written to memory, which lies beneath the
 * counting store, and loadedModel() leaves the counts at zero, so the counts show what the tested
 * call did. A count on listProjects stands for a reload, and a count of zero calls means that the
 * request was refused before it reached the store. Where projects have no positions, they are
 * listed by name after "shared".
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

class EditingModelProjects : public ModelFixture {
  public:
    EditingModelProjects() { setupDoneBefore(); }
    // Gives the projects positions 1000 apart in the order named: a, b, c get 1000, 2000, 3000.
    // The list order is then set by position, and a move has room between neighbours. "shared"
    // gets none.
    void positionProjects(const std::vector<std::string>& names) {
        double position = 1000;
        for (const auto& name : names) {
            addProject(name);
            memory->setProjectMetadata({.position = position}, name);
            position += 1000;
        }
    }
    // For failures under the general title only; refusals such as unsaved or paused changes have
    // titles of their own and are checked in their tests.
    void expectAlertMessage(const std::string& message) {
        ASSERT_TRUE(model->alert());
        EXPECT_EQ(model->alert()->title, "Something went wrong");
        EXPECT_EQ(model->alert()->message, message);
    }
};

TEST_F(EditingModelProjects, ANewProjectIsTrimmedCreatedAndSelected) {
    auto& model = loadedModel();
    EXPECT_TRUE(model.editingArea().createProject("  web\t").done);
    EXPECT_TRUE(projectExists("web"));
    EXPECT_EQ(model.selection().selectedProject(), "web");
    EXPECT_EQ(model.library().projects(), (std::vector<std::string>{"shared", "web"}));
}

TEST_F(EditingModelProjects, AReservedNameIsRefusedWithoutAReload) {
    auto& model = loadedModel();
    EXPECT_FALSE(model.editingArea().createProject("import").done);
    expectAlertMessage("\"import\" isn't a valid name.");
    EXPECT_EQ(store->calls(), 0);

    // The capitalised word is the store's to judge.
    EXPECT_FALSE(model.editingArea().createProject("Import").done);
    // The lower-case word was stopped before any call, while this one reached the store and was
    // refused there. The user reads the same kind of message either way.
    EXPECT_EQ(store->count(StoreOp::createProject), 1);
    expectAlertMessage("\"Import\" isn't a valid name.");
}

TEST_F(EditingModelProjects, RenamingKeepsTheSelectionOnTheRenamedProject) {
    addProject("web");
    addProject("api");
    auto& model = loadedModel();
    model.selection().setSelectedProject("web");
    // The new name is trimmed as at creation, and the selection, which goes by name, has to follow
    // it.
    model.editingArea().renameProject("web", " site ");
    EXPECT_EQ(model.selection().selectedProject(), "site");
    EXPECT_EQ(model.library().projects(), (std::vector<std::string>{"shared", "api", "site"}));

    // Renaming a project that isn't selected must leave the selection alone.
    model.editingArea().renameProject("api", "backend");
    EXPECT_EQ(model.selection().selectedProject(), "site");
    EXPECT_FALSE(model.alert());
}

TEST_F(EditingModelProjects, RenamingRefusals) {
    addProject("web");
    addProject("api");
    struct Case {
        std::string current, newName, message;
        // False where the name is refused before the store is asked, true where the attempt is
        // followed by a fresh load of the list.
        bool reloads;
    };
    // The first message quotes the name with its blanks, as typed, although the check sees through
    // them to the reserved word.
    const Case cases[] = {
        {"web", " list ", "\" list \" isn't a valid name.", false},
        {"shared", "common", "The shared project can't be renamed or deleted.", true},
        {"web", "api", "A project named api already exists.", true},
        {"web", "Web Site", "\"Web Site\" isn't a valid name.", true},
    };
    // The cases can share one store because a refusal changes nothing. A new load for each one
    // clears the counts and the last alert.
    for (const auto& c : cases) {
        auto& model = loadedModel();
        model.editingArea().renameProject(c.current, c.newName);
        expectAlertMessage(c.message);
        EXPECT_EQ(store->count(StoreOp::listProjects), c.reloads ? 1 : 0) << c.newName;
        EXPECT_EQ(model.library().projects(), (std::vector<std::string>{"shared", "api", "web"}));
    }
}

TEST_F(EditingModelProjects, CreatingAndRenamingWaitForUnsavedChanges) {
    addProject("web");
    auto& model = loadedModel();
    model.selection().setDetailHasUnsavedChanges(true);
    EXPECT_FALSE(model.editingArea().createProject("api").done);
    // The new name is valid and free, so the unsaved changes are the only ground for refusing it.
    model.editingArea().renameProject("web", "site");
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Unsaved changes");
    EXPECT_EQ(model.alert()->message, "Save or revert your changes first.");
    EXPECT_EQ(store->calls(), 0);
}

TEST_F(EditingModelProjects, MovingPlacesAProjectAfterShared) {
    positionProjects({"a", "b", "c"});
    auto& model = loadedModel();
    // Rows count "shared" as 0, so this takes c from row 3 to row 1. It fits ahead of a's 1000, so
    // a and b need no new position and one write is enough.
    model.editingArea().moveProject(3, 1);
    EXPECT_EQ(model.library().projects(), (std::vector<std::string>{"shared", "c", "a", "b"}));
    EXPECT_EQ(store->count(StoreOp::setProjectMetadata), 1) << "only the moved project";
}

TEST_F(EditingModelProjects, MovingKeepsEachProjectsSort) {
    addProject("a");
    addProject("b");
    const SecretSort byDate{SecretSort::Key::modified, false};
    memory->setProjectMetadata({.sort = byDate}, "b");
    auto& model = loadedModel();
    // Neither project has a position yet, so one number for b would not fix the order: both are
    // numbered, b 1000 and a 2000. The write for b has to carry its sort along, and a, which had
    // none, gets none.
    model.editingArea().moveProject(2, 1);
    EXPECT_EQ(model.library().projects(), (std::vector<std::string>{"shared", "b", "a"}));
    EXPECT_EQ(memory->projectMetadata("b"), (ProjectMetadata{1000, byDate}));
    EXPECT_EQ(memory->projectMetadata("a"), (ProjectMetadata{2000, std::nullopt}));
}

TEST_F(EditingModelProjects, SharedNeverMoves) {
    positionProjects({"a", "b"});
    auto& model = loadedModel();
    // Row 0 is refused before any store call, whatever the target.
    model.editingArea().moveProject(0, 3);
    EXPECT_EQ(store->calls(), 0);
    EXPECT_EQ(model.library().projects(), (std::vector<std::string>{"shared", "a", "b"}));
    // Dropped above "shared", a project goes right after it.
    model.editingArea().moveProject(2, 0);
    EXPECT_EQ(model.library().projects(), (std::vector<std::string>{"shared", "b", "a"}));
}

TEST_F(EditingModelProjects, AMoveToWhereItIsWritesNothingButReloads) {
    positionProjects({"a", "b"});
    auto& model = loadedModel();
    // Row 1 to row 1 leaves the order as it is, so there is nothing to write, yet the list is
    // still read once.
    model.editingArea().moveProject(1, 1);
    EXPECT_EQ(store->writes(), 0);
    EXPECT_EQ(store->count(StoreOp::listProjects), 1);
}

TEST_F(EditingModelProjects, AFailedMoveIsShownAndStillReloads) {
    positionProjects({"a", "b"});
    auto& model = loadedModel();
    store->fail(StoreOp::setProjectMetadata,
                std::make_exception_ptr(StoreError::projectSettingsChanged("b")), 1);
    // The alert has to outlast the reload that follows the failed write, or the user would see the
    // old order come back without a reason.
    model.editingArea().moveProject(2, 1);
    expectAlertMessage("The settings of b were changed on another computer at the same moment, "
                       "so yours weren't saved. Try again.");
    EXPECT_EQ(store->count(StoreOp::listProjects), 1);
}

TEST_F(EditingModelProjects, ASortKeepsThePositionOrItsAbsence) {
    addProject("a");
    addProject("b");
    memory->setProjectMetadata({.position = 1500}, "a");
    auto& model = loadedModel();
    const SecretSort manual{SecretSort::Key::manual, true};
    // Position and sort are stored together, so setting one must carry the other: a keeps 1500,
    // and b, which had no position, must not be given one.
    model.editingArea().setSort(manual, "a");
    model.editingArea().setSort(manual, "b");
    EXPECT_EQ(memory->projectMetadata("a"), (ProjectMetadata{1500, manual}));
    EXPECT_EQ(memory->projectMetadata("b"), (ProjectMetadata{std::nullopt, manual}));
    EXPECT_EQ(model.library().sortOf("a"), manual);
}

TEST_F(EditingModelProjects, NothingChangesWhileChangesArePaused) {
    positionProjects({"a", "b"});
    auto& model = loadedModel();
    model.onboardingArea().setAwaitingSync(true);
    // Counting starts after the pause is set, so the zero below speaks for the four refused
    // changes alone.
    store->resetCounts();
    EXPECT_FALSE(model.editingArea().createProject("c").done);
    model.editingArea().renameProject("a", "z");
    model.editingArea().moveProject(2, 1);
    model.editingArea().setSort({SecretSort::Key::added, true}, "a");
    EXPECT_EQ(store->calls(), 0);
    EXPECT_EQ(model.alert()->title, "Changes are paused");
}

} // namespace
} // namespace orrindel::testing
