/*
 * Checks the conditions under which sheets, exports and navigation may start, and what happens to
 * unfinished input when they may not. The sheet setters ask the same gates, so a refused request
 * simply leaves the sheet closed. Unsaved changes hold navigation back until they are discarded,
 * and each discard raises a generation number. The last tests follow a project creation from its
 * sheet, where a failure is returned to the sheet as text instead of staying in the window as an
 * alert.
 */
#include "tests/app/support/ModelFixture.h"

#include "app/filechanges/FileChangesModel.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/transfer/ImportModel.h"
#include "core/store/StoreError.h"

namespace orrindel::testing {
namespace {

using testsupport::StoreOp;

class AppModelGates : public ModelFixture {};

TEST_F(AppModelGates, OnboardingBlocksExportsButNotTheSheets) {
    auto& model = loadedModel();
    model.onboardingArea().setShowsOnboarding(true);
    EXPECT_FALSE(model.canStartExport());
    EXPECT_TRUE(model.canShowAddSecretSheet());
    EXPECT_TRUE(model.canShowImportSheet());
    EXPECT_TRUE(model.canShowNewProjectSheet());
}

TEST_F(AppModelGates, WhatStandsOverTheDetailClosesEveryGate) {
    struct Case {
        const char* what;
        // Puts one obstacle in place on a loaded model that has no other.
        std::function<void(AppModel&)> set;
    };
    const Case cases[] = {
        {"unsaved changes", [](AppModel& m) { m.selection().setDetailHasUnsavedChanges(true); }},
        {"a sheet over the detail",
         [](AppModel& m) { m.sheets().setSheetsOverDetail({QUuid::createUuid()}); }},
        {"Turn On Backups", [](AppModel& m) { m.sheets().setShowingTurnOnBackups(true); }},
        {"Confirm Backup Password",
         [](AppModel& m) { m.sheets().setShowingConfirmBackupPassword(true); }},
        {"a file change summary",
         [](AppModel& m) { m.fileChangesArea().setFileEditSummary(AppAlert::make("a", "b")); }},
        {"the PATH check", [](AppModel& m) { m.fileChangesArea().setCheckingShellPath(true); }},
        {"paused", [](AppModel& m) { m.onboardingArea().setAwaitingSync(true); }},
    };
    for (const auto& c : cases) {
        // The model is loaded anew for each case, so that an obstacle set by an earlier case is
        // not what closes the gates.
        auto& model = loadedModel();
        c.set(model);
        EXPECT_FALSE(model.canShowNewProjectSheet()) << c.what;
        EXPECT_FALSE(model.canShowAddSecretSheet()) << c.what;
        EXPECT_FALSE(model.canShowImportSheet()) << c.what;
        EXPECT_FALSE(model.canStartExport()) << c.what;
    }
}

TEST_F(AppModelGates, AnOpenSheetBlocksTheOtherTwoButNotItself) {
    auto& model = loadedModel();
    model.sheets().setShowingNewProject(true);
    EXPECT_TRUE(model.sheets().showingNewProject());
    // A sheet does not count as its own obstacle; its gate stays open while it is showing.
    EXPECT_TRUE(model.canShowNewProjectSheet());
    EXPECT_FALSE(model.canShowAddSecretSheet());
    EXPECT_FALSE(model.canShowImportSheet());
    EXPECT_FALSE(model.canStartExport());

    // The setter applies the gate itself: asking for a second sheet changes nothing, and the
    // request is not kept for later.
    model.sheets().setShowingAddSecret(true);
    EXPECT_FALSE(model.sheets().showingAddSecret());
    model.importArea().setShowingImport(true);
    EXPECT_FALSE(model.importArea().showingImport());
}

TEST_F(AppModelGates, OpeningNewSecretTakesTheSelectedProject) {
    // Setup was done before: a first load of secrets does not pause changes.
    settings->setText("onboardingState", "notNeeded");
    addSecret("web", "A");
    auto& model = loadedModel();
    model.selection().setSelectedProject(std::string("web"));
    model.sheets().setShowingAddSecret(true);
    EXPECT_EQ(model.sheets().addSecretProject(), "web");
    // Closed first, because an open sheet would block the import sheet below.
    model.sheets().setShowingAddSecret(false);

    // Recently Deleted is not a project, so the import goes to shared and not to web, which was
    // selected before.
    model.selection().setSidebarSelection(SidebarItem::recentlyDeleted());
    model.importArea().setShowingImport(true);
    EXPECT_EQ(model.importArea().importProject(), "shared");
}

TEST_F(AppModelGates, ARefusedNewSecretSheetStaysClosedAndKeepsItsProject) {
    addSecret("web", "A");
    auto& model = loadedModel();
    model.selection().setSelectedProject(std::string("web"));
    // The pause comes after web is selected, so the project could have changed if the sheet had
    // been allowed to open.
    model.onboardingArea().setAwaitingSync(true);
    model.sheets().setShowingAddSecret(true);
    EXPECT_FALSE(model.sheets().showingAddSecret());
    // Still the value a new model starts with: the selected project is taken over only when the
    // sheet really opens.
    EXPECT_EQ(model.sheets().addSecretProject(), "shared");
}

TEST_F(AppModelGates, RequestNewProjectWhileImportIsUpDoesNothing) {
    auto& model = loadedModel();
    model.importArea().setShowingImport(true);
    model.sheets().setShowingNewProject(true);
    EXPECT_FALSE(model.sheets().showingNewProject());
}

TEST_F(AppModelGates, UnsavedInputCountsTheSettingsWindowToo) {
    auto& model = loadedModel();
    EXPECT_FALSE(model.hasUnsavedInput());
    // Sheets of the settings window are kept apart from those of the main window. They count as
    // unsaved input, but discarding the main window's work leaves them alone.
    model.sheets().setSettingsTypedInputSheets({QUuid::createUuid()});
    EXPECT_TRUE(model.hasUnsavedInput());
    model.discardUnsavedWork();
    EXPECT_TRUE(model.hasUnsavedInput());
}

TEST_F(AppModelGates, DiscardUnsavedWorkClosesTheMainWindowsSheets) {
    auto& model = loadedModel();
    model.sheets().setShowingNewProject(true);
    model.sheets().setTypedInputSheets({QUuid::createUuid()});
    model.selection().setDetailHasUnsavedChanges(true);
    // The file is set without opening the import sheet, so discarding has to forget it even when
    // that sheet is closed.
    model.importArea().setImportFile(std::filesystem::path("/tmp/x.env"));
    // Compared relative to this value, so the check asks for exactly one step however many came
    // before.
    const int generation = model.selection().discardGeneration();
    model.discardUnsavedWork();
    EXPECT_EQ(model.selection().discardGeneration(), generation + 1);
    EXPECT_FALSE(model.selection().detailHasUnsavedChanges());
    EXPECT_FALSE(model.sheets().showingNewProject());
    EXPECT_FALSE(model.importArea().importFile());
    EXPECT_TRUE(model.sheets().typedInputSheets().empty());
}

TEST_F(AppModelGates, NavigationWaitsForADiscardDecision) {
    addSecret("web", "A");
    auto& model = loadedModel();
    // No such secret was added; the selection takes the ID as it is, which is enough for an edit
    // to be under way.
    model.selection().setSelectedSecretIDs({"shared/X"});
    model.selection().setDetailHasUnsavedChanges(true);

    // The target is what is already shown, so there is nothing to leave and no decision to ask
    // for.
    model.selection().requestNavigation(Navigation::sidebar(SidebarItem::project("shared")));
    EXPECT_FALSE(model.selection().pendingNavigation()) << "already shown";

    const auto away = Navigation::sidebar(SidebarItem::project("web"));
    // The request is only remembered. The selection must not move yet, or the edit would lose its
    // place before the user decides.
    model.selection().requestNavigation(away);
    EXPECT_EQ(model.selection().pendingNavigation(), away);
    EXPECT_EQ(model.selection().selectedProject(), "shared");

    // Discarding clears the edit and the waiting request and then moves to web. The generation
    // goes from 0 to 1.
    model.selection().discardChangesAndNavigate(away);
    EXPECT_FALSE(model.selection().pendingNavigation());
    EXPECT_FALSE(model.selection().detailHasUnsavedChanges());
    EXPECT_EQ(model.selection().selectedProject(), "web");
    EXPECT_EQ(model.selection().discardGeneration(), 1);
}

TEST_F(AppModelGates, WithoutUnsavedChangesANavigationToNothingApplies) {
    auto& model = loadedModel();
    // An empty target is a valid request that clears the sidebar selection; it is not ignored as
    // missing.
    model.selection().requestNavigation(Navigation::sidebar(std::nullopt));
    EXPECT_FALSE(model.selection().sidebarSelection());
}

TEST_F(AppModelGates, TheDiscardPromptNamesOneSelectedSecret) {
    addSecret("shared", "A");
    addSecret("shared", "B");
    auto& model = loadedModel();
    model.selection().setSelectedSecretIDs({"shared/A"});
    // The name is used only when exactly one secret is selected. With two, or with none, the
    // wording falls back to "this secret".
    EXPECT_EQ(model.discardPromptTitle(), "Discard unsaved changes to A?");
    model.selection().setSelectedSecretIDs({"shared/A", "shared/B"});
    EXPECT_EQ(model.discardPromptTitle(), "Discard unsaved changes to this secret?");
    model.selection().setSelectedSecretIDs({});
    EXPECT_EQ(model.discardPromptTitle(), "Discard unsaved changes to this secret?");
}

TEST_F(AppModelGates, DiscardingAnOrphanedEditClearsIt) {
    auto& model = loadedModel();
    // Set by hand to a secret that is not in the store, so the edit has nothing left to be saved
    // to.
    model.library().setOrphanedSummary(SecretSummary{"shared", "GONE"});
    model.selection().setSelectedSecretIDs({"shared/GONE"});
    model.selection().setDetailHasUnsavedChanges(true);
    // One call must clear the kept summary, the selection and the unsaved mark together; any of
    // them left behind would still point at the missing secret.
    model.selection().discardOrphanedEdit();
    EXPECT_FALSE(model.library().orphanedSummary());
    EXPECT_TRUE(model.selection().selectedSecretIDs().empty());
    EXPECT_FALSE(model.selection().detailHasUnsavedChanges());
    EXPECT_EQ(model.selection().discardGeneration(), 1);
}

TEST_F(AppModelGates, ProjectSheetCreatesAndCloses) {
    auto& model = loadedModel();
    model.sheets().setShowingNewProject(true);
    // Blanks and tabs around the name are trimmed, so the project is called web. No returned text
    // means success, and only then does the sheet close and the project become selected.
    EXPECT_EQ(model.createProjectFromSheet("  web\t"), std::nullopt);
    EXPECT_FALSE(model.sheets().showingNewProject());
    EXPECT_EQ(model.selection().selectedProject(), "web");
    EXPECT_TRUE(projectExists("web"));
}

TEST_F(AppModelGates, ProjectSheetShowsTheFailureItCausedAndClearsOnlyThatAlert) {
    auto& model = loadedModel();
    model.sheets().setShowingNewProject(true);
    // The sheet shows the returned text itself, so the alert is taken down, and the sheet stays
    // open for another try.
    EXPECT_EQ(model.createProjectFromSheet("shared"), "A project named shared already exists.");
    EXPECT_FALSE(model.alert());
    EXPECT_TRUE(model.sheets().showingNewProject());
}

// The reload after a failed creation fails as well: the sheet gets the creation's failure, and
// the reload's alert stays in the window.
TEST_F(AppModelGates, ProjectSheetShowsItsOwnFailureNotALaterOne) {
    setupDoneBefore();
    auto& model = loadedModel();
    model.sheets().setShowingNewProject(true);
    // Both faults are set after the first load and last for one call each: the creation fails,
    // then the listing in the reload that follows it.
    store->fail(StoreOp::createProject,
                std::make_exception_ptr(StoreError::unavailable("the creation")), 1);
    store->fail(StoreOp::listSecrets,
                std::make_exception_ptr(StoreError::unavailable("the reload")), 1);
    // By now the window shows the reload's alert, so the text has to come from the creation's own
    // outcome and not from whatever alert is up.
    EXPECT_EQ(model.createProjectFromSheet("web"),
              StoreError::unavailable("the creation").message());
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->message, StoreError::unavailable("the reload").message());
    EXPECT_TRUE(model.sheets().showingNewProject());
}

// An alert that was up before the attempt is not the attempt's failure: it stays where it is.
TEST_F(AppModelGates, ProjectSheetNeverTakesAnUnrelatedAlert) {
    auto& model = loadedModel();
    const auto earlier = AppAlert::make("Recently Deleted couldn't be read", "Locked.");
    model.setAlert(earlier);
    model.onboardingArea().setAwaitingSync(true);
    // The refusal puts up no alert while another is showing, yet the sheet must still get the
    // reason for the pause.
    EXPECT_EQ(model.createProjectFromSheet("web"),
              "This computer is waiting for your secrets from your other computer. Changes are "
              "paused until you confirm everything has arrived.");
    EXPECT_EQ(model.alert(), earlier);
    EXPECT_FALSE(projectExists("web"));
}

TEST_F(AppModelGates, ProjectSheetWhilePausedShowsThePauseAndClearsItsAlert) {
    auto& model = loadedModel();
    model.onboardingArea().setAwaitingSync(true);
    EXPECT_EQ(model.createProjectFromSheet("web"),
              "This computer is waiting for your secrets from your other computer. Changes are "
              "paused until you confirm everything has arrived.");
    // Here the refusal did put up its own alert, and it is cleared because the sheet shows the
    // same text.
    EXPECT_FALSE(model.alert());
}

TEST_F(AppModelGates, ProjectSheetWithoutAnAlertNamesTheTrimmedName) {
    // Setup was done before: a first load of secrets does not pause changes.
    settings->setText("onboardingState", "notNeeded");
    auto& model = loadedModel();
    // The project is created but a load right after it fails to list it: no alert of the
    // creation, and the new project is not selected.
    store->beforeNext(StoreOp::listProjects,
                      [](SecretStore& inner) { inner.renameProject("web", "web2"); });
    // The rename runs just before the next listing, which then finds web2 and no web. Nothing
    // threw, so no alert explains it, and the sheet gets this general sentence with the name
    // trimmed from " web ".
    EXPECT_EQ(model.createProjectFromSheet(" web "), "web couldn't be created.");
}

} // namespace
} // namespace orrindel::testing
