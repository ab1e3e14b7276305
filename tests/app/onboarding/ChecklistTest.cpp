/*
 * Runs the get-started checklist on a whole model with a fake store, a temporary home folder and,
 * where a test attaches one, a backup controller. The model answers from a snapshot of the disk
 * and from its last load, so a test changes the disk or the store first and then refreshes,
 * reloads or performs an action to make the change visible. Several tests use this the other way
 * round: they occupy the command link's path and read the old snapshot to prove that an action
 * stopped early.
 */
#include "tests/app/support/ModelFixture.h"

#include "app/backups/BackupController.h"
#include "app/backups/BackupSettings.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "core/backup/BackupKeyRecord.h"
#include "core/files/AgentInstructions.h"

#include <QCoreApplication>

#include <fstream>

namespace orrindel::testing {
namespace {

using A = ChecklistAction;
using S = OnboardingStep;
using testsupport::StoreOp;

class OnboardingChecklist : public ModelFixture {
  protected:
    OnboardingChecklist() { std::filesystem::create_directories(home()); }
    // The model holds a plain pointer to the controller, so it has to go first. Left to the
    // default order, the controller, a member of this class, would be destroyed before the model,
    // which belongs to the base class.
    ~OnboardingChecklist() override {
        model.reset();
        controller.reset();
    }

    // Call this after a model has been built, because the controller is handed to it at once. The
    // fixture keeps ownership and the model only borrows the pointer.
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
        // The record carries the same fingerprint that confirmKeyHere() stores, which is what
        // makes the two helpers match.
        BackupKeyRecord record{Bytes(32, 1), fingerprint, Bytes(16, 3), 600'000};
        memory->addRawItem(record.item(*memory));
    }
    // Confirmation is kept in this computer's settings, apart from the key in the store. A key
    // that arrived without it counts as unconfirmed.
    void confirmKeyHere() {
        settings->setText(BackupSettings::confirmedBackupKeyFingerprint,
                          QString::fromStdString(fingerprintHex(fingerprint)));
    }
    void installLink() {
        std::filesystem::create_directories(home() / ".local/bin");
        // The link points at the running test program, a target that the status check accepts as
        // installed.
        std::filesystem::create_symlink(QCoreApplication::applicationFilePath().toStdString(),
                                        home() / ".local/bin/kelto");
    }
    // A regular file, not a link, makes the path count as occupied.
    void occupyLink() {
        std::filesystem::create_directories(home() / ".local/bin");
        std::ofstream(home() / ".local/bin/kelto") << "#!/bin/sh\n";
    }
    // A computer that went through setup and finished it.
    AppModel& finishedModel() {
        // Both values are stored before the model is built, because it reads its setup state at
        // construction.
        settings->setText("onboardingState", "finished");
        settings->setText("setupKind", "firstMac");
        auto& m = loadedModel();
        // The snapshot is taken here, with the link path in its present state. What a test does to
        // the disk afterwards stays unseen until the next refresh.
        m.onboardingArea().refreshOnboardingSnapshot();
        return m;
    }

    const Bytes fingerprint = Bytes(32, 2);
    std::unique_ptr<BackupController> controller;
};

TEST_F(OnboardingChecklist, WithoutAControllerBackupsAreOffWithoutProblems) {
    auto& model = loadedModel();
    // The copied prompt is set by hand to show that it reaches the progress while everything about
    // backups stays at its default.
    model.onboardingArea().setOnboardingSetupPromptCopied(true);
    OnboardingProgress p = model.onboardingArea().onboardingProgress();
    EXPECT_FALSE(p.backupsOn);
    EXPECT_EQ(p.keyState, BackupKeyState::absent);
    EXPECT_FALSE(p.backupProblem);
    EXPECT_TRUE(p.promptCopied);
    EXPECT_FALSE(p.hasSecrets);
    EXPECT_EQ(model.onboardingArea().checklistAction(S::backups), A::turnOnBackups);

    addSecret("shared", "TOKEN");
    // The secret was put straight into the store, so the progress learns of it only through a
    // load.
    model.reload();
    EXPECT_TRUE(model.onboardingArea().onboardingProgress().hasSecrets);
}

TEST_F(OnboardingChecklist, AnOccupiedLinkLocationOffersNoAction) {
    auto& model = finishedModel();
    EXPECT_EQ(model.onboardingArea().checklistAction(S::kelto), A::install);
    occupyLink();
    EXPECT_EQ(model.onboardingArea().checklistAction(S::kelto), A::install)
        << "only a refresh looks again";
    model.onboardingArea().refreshOnboardingSnapshot();
    EXPECT_EQ(model.onboardingArea().onboardingProgress().kelto, CommandLinkStatus::occupied);
    EXPECT_EQ(model.onboardingArea().checklistAction(S::kelto), std::nullopt);
}

TEST_F(OnboardingChecklist, AnAdditionalComputerWaitsThenIsAskedForTheOtherComputersPassword) {
    auto& model = loadedModel();
    attachController();
    model.onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
    EXPECT_EQ(model.onboardingArea().checklistAction(S::waitForSecrets), A::checkNow);
    // With no key yet and the wait still running, the backups step has nothing to offer.
    EXPECT_EQ(model.onboardingArea().checklistAction(S::backups), std::nullopt);

    keyArrives();
    // The key is already in the store, and checking now is what makes the model notice it.
    model.onboardingArea().performChecklistAction(A::checkNow);
    EXPECT_EQ(model.onboardingArea().onboardingProgress().keyState, BackupKeyState::unconfirmed);
    EXPECT_EQ(model.onboardingArea().checklistAction(S::backups), A::enterBackupPassword);
    // During the setup of an additional computer an unconfirmed key is expected, so it isn't
    // reported as a problem. On a first computer the same key state gives a sentence.
    EXPECT_EQ(model.onboardingArea().onboardingProgress().backupsStepProblem(), std::nullopt);

    model.onboardingArea().performChecklistAction(A::enterBackupPassword);
    EXPECT_TRUE(model.sheets().showingConfirmBackupPassword());
}

TEST_F(OnboardingChecklist, AFirstComputerWithAnUnconfirmedKeyIsSentToSettings) {
    // The key is there before the model and the controller, so no check is needed for it to be
    // seen.
    keyArrives();
    auto& model = finishedModel();
    attachController();
    EXPECT_EQ(model.onboardingArea().onboardingProgress().keyState, BackupKeyState::unconfirmed);
    EXPECT_EQ(model.onboardingArea().checklistAction(S::backups), A::openBackupSettings);
    EXPECT_EQ(model.onboardingArea().onboardingProgress().backupsStepProblem(),
              "The backup password isn't confirmed on this computer. Open Settings to check "
              "backups.");
}

// The checklist needs four things at once: setup finished or skipped, the setup view closed, the
// checklist not hidden, and at least one open step. The test breaks them one after another.
TEST_F(OnboardingChecklist, TheChecklistShowsOnlyAfterSetupEndedWhileStepsAreOpen) {
    // Setup in progress, or never needed: no checklist.
    auto& inProgress = loadedModel();
    ASSERT_EQ(inProgress.onboardingArea().onboardingState(), OnboardingState::inProgress);
    EXPECT_FALSE(inProgress.onboardingArea().showsGetStartedChecklist());
    inProgress.onboardingArea().setOnboardingState(OnboardingState::notNeeded);
    inProgress.onboardingArea().setShowsOnboarding(false);
    EXPECT_FALSE(inProgress.onboardingArea().showsGetStartedChecklist());

    auto& model = finishedModel();
    EXPECT_TRUE(model.onboardingArea().showsGetStartedChecklist());
    model.onboardingArea().setShowsOnboarding(true);
    EXPECT_FALSE(model.onboardingArea().showsGetStartedChecklist());
    model.onboardingArea().setShowsOnboarding(false);
    model.onboardingArea().setOnboardingState(OnboardingState::skipped);
    EXPECT_TRUE(model.onboardingArea().showsGetStartedChecklist());

    model.onboardingArea().setOnboardingChecklistHidden(true);
    EXPECT_FALSE(model.onboardingArea().showsGetStartedChecklist());
    // Restarting clears the hidden flag, and finishing closes the setup view again. Both are
    // needed before the checklist can show.
    model.onboardingArea().restartOnboarding();
    model.onboardingArea().finishOnboarding();
    EXPECT_TRUE(model.onboardingArea().showsGetStartedChecklist())
        << "showing setup again shows the checklist";

    // Every step done.
    installLink();
    // No agent files are written here, so the copied prompt is what completes the agents step.
    model.onboardingArea().setOnboardingSetupPromptCopied(true);
    addSecret("shared", "TOKEN");
    keyArrives();
    confirmKeyHere();
    attachController();
    // Two separate looks are needed: the reload finds the new secret, and the refresh finds the
    // command link.
    model.reload();
    model.onboardingArea().refreshOnboardingSnapshot();
    EXPECT_EQ(model.onboardingArea().onboardingProgress().openSteps(), std::vector<S>{});
    EXPECT_FALSE(model.onboardingArea().showsGetStartedChecklist());

    // A step that opens again brings it back.
    std::filesystem::remove(home() / ".local/bin/kelto");
    model.onboardingArea().refreshOnboardingSnapshot();
    EXPECT_EQ(model.onboardingArea().onboardingProgress().openSteps(), std::vector<S>{S::kelto});
    EXPECT_TRUE(model.onboardingArea().showsGetStartedChecklist());
}

TEST_F(OnboardingChecklist, AddSecretWhilePausedRefusesWithoutLookingAgain) {
    auto& model = finishedModel();
    // Choosing an additional computer starts the wait for secrets, and changes are paused as long
    // as it lasts.
    model.onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
    // The occupied path serves as a probe. If the snapshot still says notInstalled afterwards, the
    // action never refreshed it.
    occupyLink();
    model.onboardingArea().performChecklistAction(A::addSecret);
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Changes are paused");
    EXPECT_FALSE(model.sheets().showingAddSecret());
    EXPECT_EQ(model.onboardingArea().onboardingSnapshot().kelto, CommandLinkStatus::notInstalled);

    // Turning on backups refuses too, but still looks again.
    model.setAlert(std::nullopt);
    model.onboardingArea().performChecklistAction(A::turnOnBackups);
    EXPECT_TRUE(model.alert());
    EXPECT_FALSE(model.sheets().showingTurnOnBackups());
    EXPECT_EQ(model.onboardingArea().onboardingSnapshot().kelto, CommandLinkStatus::occupied);
}

TEST_F(OnboardingChecklist, AddSecretAndTurnOnBackupsOpenTheirSheets) {
    auto& model = finishedModel();
    // Occupied after the snapshot was taken, so seeing it later proves that opening the sheet also
    // looked at the disk again.
    occupyLink();
    model.onboardingArea().performChecklistAction(A::addSecret);
    EXPECT_TRUE(model.sheets().showingAddSecret());
    EXPECT_EQ(model.onboardingArea().onboardingSnapshot().kelto, CommandLinkStatus::occupied);
    // An open sheet counts as open work and would stop the next action.
    model.sheets().setShowingAddSecret(false);
    model.onboardingArea().performChecklistAction(A::turnOnBackups);
    EXPECT_TRUE(model.sheets().showingTurnOnBackups());
}

// For the model this action is empty: no field changes, no setting is written and the disk isn't
// looked at again.
TEST_F(OnboardingChecklist, OpenBackupSettingsChangesNothingInTheModel) {
    auto& model = finishedModel();
    occupyLink();
    // The recorders are attached after loading, so signals from building the model don't count.
    FieldRecorder changes(model);
    int setupChanges = 0;
    QObject::connect(&model.onboardingArea(), &OnboardingModel::changed,
                     [&setupChanges] { ++setupChanges; });
    int writes = 0;
    QObject::connect(settings.get(), &SettingsStore::changed, [&writes] { ++writes; });
    model.onboardingArea().performChecklistAction(A::openBackupSettings);
    EXPECT_TRUE(changes.none());
    EXPECT_EQ(setupChanges, 0);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(model.onboardingArea().onboardingSnapshot().kelto, CommandLinkStatus::notInstalled);
}

TEST_F(OnboardingChecklist, NoActionRunsWhileWorkIsOpen) {
    auto& model = finishedModel();
    model.onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
    model.selection().setDetailHasUnsavedChanges(true);
    // The loads made while building the model are dropped from the count, so a single listing
    // later stands for one check.
    store->resetCounts();
    model.onboardingArea().performChecklistAction(A::checkNow);
    model.onboardingArea().performChecklistAction(A::enterBackupPassword);
    EXPECT_EQ(store->count(StoreOp::listProjects), 0);
    EXPECT_FALSE(model.sheets().showingConfirmBackupPassword());

    // The same action now runs, which shows that the unsaved changes were what held it back.
    model.selection().setDetailHasUnsavedChanges(false);
    model.onboardingArea().performChecklistAction(A::checkNow);
    EXPECT_EQ(store->count(StoreOp::listProjects), 1);
}

TEST_F(OnboardingChecklist, TheFileActionsQueueTheirChangesAndMarkThePromptCopied) {
    auto& model = finishedModel();
    // The folder makes the agent count as found, and its file has text but no kelto instructions,
    // so there is something to add.
    std::filesystem::create_directories(home() / ".claude");
    std::ofstream(home() / ".claude/CLAUDE.md") << "# Mine\n";
    model.onboardingArea().refreshOnboardingSnapshot();
    ASSERT_EQ(model.onboardingArea().checklistAction(S::agents), A::addToAgents);
    model.onboardingArea().performChecklistAction(A::addToAgents);
    ASSERT_EQ(model.fileChangesArea().pendingFileEdits().size(), 1u);
    EXPECT_EQ(model.fileChangesArea().pendingFileEdits().front().title, "Claude Code");
    // The queued edit, its summary and the alert are cleared away before the next action, because
    // actions don't run while work is open.
    model.fileChangesArea().skipPendingFileEdit();
    model.fileChangesArea().showFileEditSummary();
    model.setAlert(std::nullopt);

    model.onboardingArea().performChecklistAction(A::copySetupPrompt);
    EXPECT_EQ(clipboard->text(), QString::fromStdString(AgentInstructions::setupPrompt()));
    EXPECT_TRUE(model.onboardingArea().onboardingSetupPromptCopied());
    EXPECT_TRUE(model.onboardingArea().onboardingProgress().promptCopied);
}

TEST_F(OnboardingChecklist, InstallMakesTheCommandLinkInTheModelsHome) {
    // The executable is set before the model is built, so the install has an existing program to
    // link to.
    appExecutable = QCoreApplication::applicationFilePath().toStdString();
    auto& model = finishedModel();
    model.onboardingArea().performChecklistAction(A::install);
    EXPECT_TRUE(std::filesystem::is_symlink(home() / ".local/bin/kelto"));
}

} // namespace
} // namespace orrindel::testing
