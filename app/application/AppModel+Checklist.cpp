/*
 * Works out how far setup has come and drives the checklist that shows what is left of it.
 * onboardingProgress gathers the facts afresh on each call, and both the checklist's visibility
 * and the action offered for a step are derived from it. performChecklistAction then starts the
 * chosen action and refreshes the snapshot that the next progress is built from.
 */
#include "app/application/AppModel.h"

#include "app/backups/BackupController.h"
#include "app/backups/BackupFolders.h"
#include "app/filechanges/FileChangesModel.h"

namespace orrindel {

OnboardingProgress AppModel::onboardingProgress() const {
    OnboardingProgress progress;
    progress.kelto = onboardingSnapshot_.kelto;
    progress.agents = onboardingSnapshot_.agents;
    progress.promptCopied = onboardingSetupPromptCopied_;
    progress.hasSecrets = !allSummaries_.empty();
    // Without a backup controller the backup fields keep their defaults.
    if (backups_) {
        progress.backupsOn = backups_->isOn();
        progress.backupProblem = backups_->warning();
        progress.keyState = backups_->keyState();
        progress.folderProblem = iCloudDriveOffMessage(backups_->folder(), backups_->iCloudDrive());
    }
    progress.setupKind = setupKind_;
    progress.awaitingSync = awaitingSync_;
    return progress;
}

bool AppModel::showsGetStartedChecklist() const {
    // Finished and skipped count alike: skipping setup leaves steps open, and those are what the
    // checklist lists.
    const bool ended = onboardingState_ == OnboardingState::finished ||
                       onboardingState_ == OnboardingState::skipped;
    return ended && !showsOnboarding_ && !onboardingChecklistHidden_ &&
           !onboardingProgress().openSteps().empty();
}

std::optional<ChecklistAction> AppModel::checklistAction(OnboardingStep step) const {
    return checklistActionFor(onboardingProgress(), step);
}

void AppModel::performChecklistAction(ChecklistAction action) {
    // An action could open a sheet or a review over work already open, so none starts then.
    if (hasOpenWork())
        return;
    switch (action) {
    case ChecklistAction::install:
        fileChangesArea_->installCommand(std::nullopt, loginShell_ ? loginShell_() : std::nullopt);
        break;
    case ChecklistAction::addToAgents:
        fileChangesArea_->addAgentInstructions();
        break;
    case ChecklistAction::copySetupPrompt:
        // The step is marked as done only when the copy reports that it went through.
        if (fileChangesArea_->copySetupPrompt())
            setOnboardingSetupPromptCopied(true);
        break;
    case ChecklistAction::addSecret:
        if (refuseWhilePaused())
            return;
        // These actions just raise a flag for their sheet; the step itself is completed there.
        setShowingAddSecret(true);
        break;
    case ChecklistAction::turnOnBackups:
        if (!refuseWhilePaused())
            setShowingTurnOnBackups(true);
        break;
    case ChecklistAction::openBackupSettings:
        // The row's own button opens the settings window.
        return;
    case ChecklistAction::checkNow:
        checkForArrivals();
        break;
    case ChecklistAction::enterBackupPassword:
        setShowingConfirmBackupPassword(true);
        break;
    }
    // Reached by the cases that break; the ones that return leave the snapshot as it was.
    refreshOnboardingSnapshot();
}

} // namespace orrindel
