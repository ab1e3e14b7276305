/*
 * Tests the checklist that guides a user through the remaining setup steps: which action a step
 * offers, when the checklist shows, and what performing an action does. The model combines
 * settings, stored secrets, the backup key and a look at the home folder into its progress. That
 * look is kept as a snapshot, so changes on disk stay unseen until something refreshes it. Several
 * tests use this by occupying the link location after the model has loaded and then checking
 * whether the snapshot noticed, which tells whether an action looked again.
 */
#include "tests/app/support/ModelFixture.h"

#include "app/backups/BackupController.h"
#include "app/backups/BackupSettings.h"
#include "app/filechanges/FileChangesModel.h"
#include "core/backup/BackupKeyRecord.h"
#include "core/files/AgentInstructions.h"

#include <QCoreApplication>

#include <fstream>

namespace orrindel::testing {
namespace {

using A = ChecklistAction;
using S = OnboardingStep;
using testsupport::StoreOp;

class AppModelChecklist : public ModelFixture {
  protected:
    AppModelChecklist() { std::filesystem::create_directories(home()); }
    // The model holds a plain pointer to the controller, so it goes first. Without this body the
    // controller, a member of the derived class, would be destroyed before the base fixture's
    // members, leaving the model with a dangling pointer.
    ~AppModelChecklist() override {
        model.reset();
        controller.reset();
    }

    // Needs a loaded model, since it ends by handing the controller to it. The controller shares
    // the fixture's store, settings and scheduler, so a key added by keyArrives is visible to it.
    BackupController& attachController() {
        BackupController::Setup s;
        s.store = store;
        s.settings = &settings->settings();
        s.defaultFolder = home() / "backups";
        s.scheduler = scheduler;
        controller = std::make_unique<BackupController>(s);
        model->setBackups(controller.get());
        return *controller;
    }
    // The backup key of the user's other computer reaches this one.
    void keyArrives() {
        // Carries the same fingerprint that confirmKeyHere writes to the settings, which is what
        // lets the two together count as a confirmed key. With keyArrives alone the key is
        // unconfirmed.
        BackupKeyRecord record{Bytes(32, 1), fingerprint, Bytes(16, 3), 600'000};
        memory->addRawItem(record.item(*memory));
    }
    void confirmKeyHere() {
        settings->setText(BackupSettings::confirmedBackupKeyFingerprint,
                          QString::fromStdString(fingerprintHex(fingerprint)));
    }
    void installLink() {
        std::filesystem::create_directories(home() / ".local/bin");
        // The link points at the running test program, so its target exists. create_symlink throws
        // if something is already at that path.
        std::filesystem::create_symlink(QCoreApplication::applicationFilePath().toStdString(),
                                        home() / ".local/bin/kelto");
    }
    void occupyLink() {
        std::filesystem::create_directories(home() / ".local/bin");
        // A regular file in place of a link makes the location count as occupied. Do not call this
        // after installLink: opening the path would follow the link and write to the test program.
        std::ofstream(home() / ".local/bin/kelto") << "#!/bin/sh\n";
    }
    // A computer that went through setup and finished it.
    AppModel& finishedModel() {
        // Both settings are in place before the model loads. The refresh then takes the snapshot
        // that later disk changes are compared with.
        settings->setText("onboardingState", "finished");
        settings->setText("setupKind", "firstMac");
        auto& m = loadedModel();
        m.refreshOnboardingSnapshot();
        return m;
    }

    // Shared by keyArrives and confirmKeyHere; the two must agree.
    const Bytes fingerprint = Bytes(32, 2);
    std::unique_ptr<BackupController> controller;
};

TEST_F(AppModelChecklist, WithoutAControllerBackupsAreOffWithoutProblems) {
    auto& model = loadedModel();
    model.setOnboardingSetupPromptCopied(true);
    OnboardingProgress p = model.onboardingProgress();
    EXPECT_FALSE(p.backupsOn);
    EXPECT_EQ(p.keyState, BackupKeyState::absent);
    EXPECT_FALSE(p.backupProblem || p.folderProblem);
    EXPECT_TRUE(p.promptCopied);
    EXPECT_FALSE(p.hasSecrets);
    EXPECT_EQ(model.checklistAction(S::backups), A::turnOnBackups);

    addSecret("shared", "TOKEN");
    // The secret went into the store behind the model's back, so the model has to reload before
    // its progress counts it.
    model.reload();
    EXPECT_TRUE(model.onboardingProgress().hasSecrets);
}

TEST_F(AppModelChecklist, AnOccupiedLinkLocationOffersNoAction) {
    auto& model = finishedModel();
    EXPECT_EQ(model.checklistAction(S::kelto), A::install);
    occupyLink();
    EXPECT_EQ(model.checklistAction(S::kelto), A::install) << "only a refresh looks again";
    model.refreshOnboardingSnapshot();
    EXPECT_EQ(model.onboardingProgress().kelto, CommandLinkStatus::occupied);
    EXPECT_EQ(model.checklistAction(S::kelto), std::nullopt);
}

TEST_F(AppModelChecklist, AnAdditionalComputerWaitsThenIsAskedForTheOtherComputersPassword) {
    auto& model = loadedModel();
    attachController();
    model.chooseSetupKind(SetupKind::additionalMac);
    EXPECT_EQ(model.checklistAction(S::waitForSecrets), A::checkNow);
    // Until the key arrives, the wait is the step to act on and backups offer nothing.
    EXPECT_EQ(model.checklistAction(S::backups), std::nullopt);

    keyArrives();
    // Checking now makes the model notice the key, which moves the backups step from no action to
    // asking for the password.
    model.performChecklistAction(A::checkNow);
    EXPECT_EQ(model.onboardingProgress().keyState, BackupKeyState::unconfirmed);
    EXPECT_EQ(model.checklistAction(S::backups), A::enterBackupPassword);
    // An unconfirmed key is expected on an additional computer, so it is no problem here. On a
    // first computer the same key state is reported as one, as the next test shows.
    EXPECT_EQ(model.onboardingProgress().backupsStepProblem(), std::nullopt);

    model.performChecklistAction(A::enterBackupPassword);
    EXPECT_TRUE(model.showingConfirmBackupPassword());
}

TEST_F(AppModelChecklist, AFirstComputerWithAnUnconfirmedKeyIsSentToSettings) {
    keyArrives();
    auto& model = finishedModel();
    attachController();
    EXPECT_EQ(model.onboardingProgress().keyState, BackupKeyState::unconfirmed);
    EXPECT_EQ(model.checklistAction(S::backups), A::openBackupSettings);
    EXPECT_EQ(model.onboardingProgress().backupsStepProblem(),
              "The backup password isn't confirmed on this computer. Open Settings to check "
              "backups.");
}

TEST_F(AppModelChecklist, TheChecklistShowsOnlyAfterSetupEndedWhileStepsAreOpen) {
    // Setup in progress, or never needed: no checklist.
    auto& inProgress = loadedModel();
    ASSERT_EQ(inProgress.onboardingState(), OnboardingState::inProgress);
    EXPECT_FALSE(inProgress.showsGetStartedChecklist());
    inProgress.setOnboardingState(OnboardingState::notNeeded);
    inProgress.setShowsOnboarding(false);
    EXPECT_FALSE(inProgress.showsGetStartedChecklist());

    auto& model = finishedModel();
    EXPECT_TRUE(model.showsGetStartedChecklist());
    // While setup itself is on screen the checklist stays away, even though setup has finished.
    model.setShowsOnboarding(true);
    EXPECT_FALSE(model.showsGetStartedChecklist());
    model.setShowsOnboarding(false);
    // Skipping setup counts as ending it, just as finishing does.
    model.setOnboardingState(OnboardingState::skipped);
    EXPECT_TRUE(model.showsGetStartedChecklist());

    model.setOnboardingChecklistHidden(true);
    EXPECT_FALSE(model.showsGetStartedChecklist());
    // Restarting clears the hidden flag. Finishing is needed too, because the checklist does not
    // show while setup is in progress.
    model.restartOnboarding();
    model.finishOnboarding();
    EXPECT_TRUE(model.showsGetStartedChecklist()) << "showing setup again shows the checklist";

    // Every step done.
    installLink();
    // From here the remaining steps are closed one by one. Nothing counts until the end: reload
    // picks up the secret, and the refresh picks up the link.
    model.setOnboardingSetupPromptCopied(true);
    addSecret("shared", "TOKEN");
    keyArrives();
    confirmKeyHere();
    attachController();
    model.reload();
    model.refreshOnboardingSnapshot();
    EXPECT_EQ(model.onboardingProgress().openSteps(), std::vector<S>{});
    EXPECT_FALSE(model.showsGetStartedChecklist());

    // A step that opens again brings it back.
    std::filesystem::remove(home() / ".local/bin/kelto");
    model.refreshOnboardingSnapshot();
    EXPECT_EQ(model.onboardingProgress().openSteps(), std::vector<S>{S::kelto});
    EXPECT_TRUE(model.showsGetStartedChecklist());
}

TEST_F(AppModelChecklist, AddSecretWhilePausedRefusesWithoutLookingAgain) {
    auto& model = finishedModel();
    // Choosing this kind starts the wait for the other computer's secrets, which pauses changes.
    model.chooseSetupKind(SetupKind::additionalMac);
    occupyLink();
    model.performChecklistAction(A::addSecret);
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Changes are paused");
    EXPECT_FALSE(model.showingAddSecret());
    // The file placed above would read as occupied after a refresh, so notInstalled proves that
    // none took place.
    EXPECT_EQ(model.onboardingSnapshot().kelto, CommandLinkStatus::notInstalled);

    // Turning on backups refuses too, but still looks again.
    model.setAlert(std::nullopt);
    model.performChecklistAction(A::turnOnBackups);
    EXPECT_TRUE(model.alert());
    EXPECT_FALSE(model.showingTurnOnBackups());
    EXPECT_EQ(model.onboardingSnapshot().kelto, CommandLinkStatus::occupied);
}

TEST_F(AppModelChecklist, AddSecretAndTurnOnBackupsOpenTheirSheets) {
    auto& model = finishedModel();
    occupyLink();
    model.performChecklistAction(A::addSecret);
    EXPECT_TRUE(model.showingAddSecret());
    // Unlike the paused case, a permitted addSecret does refresh the snapshot.
    EXPECT_EQ(model.onboardingSnapshot().kelto, CommandLinkStatus::occupied);
    model.setShowingAddSecret(false);
    model.performChecklistAction(A::turnOnBackups);
    EXPECT_TRUE(model.showingTurnOnBackups());
}

TEST_F(AppModelChecklist, OpenBackupSettingsChangesNothingInTheModel) {
    auto& model = finishedModel();
    occupyLink();
    // Recording and counting begin after the model is set up, so the settings written by
    // finishedModel are not included.
    FieldRecorder changes(model);
    int writes = 0;
    QObject::connect(settings.get(), &SettingsStore::changed, [&writes] { ++writes; });
    model.performChecklistAction(A::openBackupSettings);
    EXPECT_TRUE(changes.fields.empty());
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(model.onboardingSnapshot().kelto, CommandLinkStatus::notInstalled);
}

TEST_F(AppModelChecklist, NoActionRunsWhileWorkIsOpen) {
    auto& model = finishedModel();
    model.chooseSetupKind(SetupKind::additionalMac);
    // Unsaved edits are the open work that blocks the actions.
    model.setDetailHasUnsavedChanges(true);
    // Loading the model may already have listed projects; starting from zero leaves only the calls
    // made by the actions.
    store->resetCounts();
    model.performChecklistAction(A::checkNow);
    model.performChecklistAction(A::enterBackupPassword);
    EXPECT_EQ(store->count(StoreOp::listProjects), 0);
    EXPECT_FALSE(model.showingConfirmBackupPassword());

    model.setDetailHasUnsavedChanges(false);
    model.performChecklistAction(A::checkNow);
    // The counter was not reset in between, so exactly one call also shows that the blocked
    // attempt was dropped and not saved up for later.
    EXPECT_EQ(store->count(StoreOp::listProjects), 1);
}

TEST_F(AppModelChecklist, TheFileActionsQueueTheirChangesAndMarkThePromptCopied) {
    auto& model = finishedModel();
    std::filesystem::create_directories(home() / ".claude");
    // The folder and its instructions file must exist before the refresh, or the agents step would
    // not offer to add to them.
    std::ofstream(home() / ".claude/CLAUDE.md") << "# Mine\n";
    model.refreshOnboardingSnapshot();
    ASSERT_EQ(model.checklistAction(S::agents), A::addToAgents);
    model.performChecklistAction(A::addToAgents);
    // The edit waits in the queue for the user's decision.
    ASSERT_EQ(model.fileChangesArea().pendingFileEdits().size(), 1u);
    EXPECT_EQ(model.fileChangesArea().pendingFileEdits().front().title, "Claude Code");
    // Clears away the queued edit, its summary and any alert, so that the next action starts with
    // nothing open.
    model.fileChangesArea().skipPendingFileEdit();
    model.fileChangesArea().showFileEditSummary();
    model.setAlert(std::nullopt);

    model.performChecklistAction(A::copySetupPrompt);
    EXPECT_EQ(clipboard->text(), QString::fromStdString(AgentInstructions::setupPrompt()));
    EXPECT_TRUE(model.onboardingSetupPromptCopied());
    EXPECT_TRUE(model.onboardingProgress().promptCopied);
}

TEST_F(AppModelChecklist, InstallMakesTheCommandLinkInTheModelsHome) {
    // Set before the model is loaded, so that the model has a real program to link to.
    appExecutable = QCoreApplication::applicationFilePath().toStdString();
    auto& model = finishedModel();
    model.performChecklistAction(A::install);
    // is_symlink looks at the link itself without following it, so a copied file would fail here.
    EXPECT_TRUE(std::filesystem::is_symlink(home() / ".local/bin/kelto"));
}

} // namespace
} // namespace orrindel::testing
