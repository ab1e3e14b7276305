/*
 * Derives the Get Started checklist from the last snapshot, the stored setup members and the
 * host's live state, and carries out its buttons. Progress is rebuilt for each question, so a row
 * and its action follow the current backups and secrets. Only the command link and the agents can
 * be stale, until refreshOnboardingSnapshot runs again.
 */
#include "app/onboarding/OnboardingModel.h"

#include "app/onboarding/OnboardingHost.h"

namespace orrindel {

OnboardingProgress OnboardingModel::onboardingProgress() const {
    OnboardingProgress progress;
    progress.kelto = onboardingSnapshot_.kelto;
    progress.agents = onboardingSnapshot_.agents;
    progress.promptCopied = onboardingSetupPromptCopied_;
    progress.hasSecrets = host_.loadedSecretTotal() > 0;
    // Without a backup controller the three backup fields keep the defaults of OnboardingProgress.
    if (auto backups = host_.backupStatus()) {
        progress.backupsOn = backups->isOn;
        progress.backupProblem = backups->problem;
        progress.keyState = backups->keyState;
    }
    progress.setupKind = setupKind_;
    progress.awaitingSync = awaitingSync_;
    return progress;
}

bool OnboardingModel::showsGetStartedChecklist() const {
    const bool ended = onboardingState_ == OnboardingState::finished ||
                       onboardingState_ == OnboardingState::skipped;
    // A setup still in progress, or one never decided, has no checklist, and neither does one
    // whose pages are showing.
    if (!ended || showsOnboarding_ || onboardingChecklistHidden_)
        return false;
    const OnboardingProgress progress = onboardingProgress();
    // Until the backup key's first read answers, its step can't be told done or open: the list
    // waits rather than show a row that may go again at once.
    return progress.keyState != BackupKeyState::reading && !progress.openSteps().empty();
}

std::optional<ChecklistAction> OnboardingModel::checklistAction(OnboardingStep step) const {
    return checklistActionFor(onboardingProgress(), step);
}

void OnboardingModel::performChecklistAction(ChecklistAction action) {
    if (host_.hasOpenWork())
        return;
    switch (action) {
    case ChecklistAction::install:
        host_.installKelto(loginShell());
        break;
    case ChecklistAction::addToAgents:
        host_.addAgentInstructionsFromSetup();
        break;
    case ChecklistAction::copySetupPrompt:
        host_.copySetupPromptFromSetup();
        break;
    case ChecklistAction::addSecret:
        // A refusal leaves at once, without the refresh below.
        if (refuseWhilePaused())
            return;
        host_.openAddSecretSheet();
        break;
    case ChecklistAction::turnOnBackups:
        if (!refuseWhilePaused())
            host_.openTurnOnBackupsSheet();
        break;
    case ChecklistAction::openBackupSettings:
        // The row's own button opens the settings window.
        return;
    case ChecklistAction::checkNow:
        checkForArrivals();
        break;
    case ChecklistAction::enterBackupPassword:
        host_.openBackupPasswordSheet();
        break;
    }
    // Looks again because an install or an instruction edit may have changed the link or the agent
    // files; assign stays silent if nothing differs.
    refreshOnboardingSnapshot();
}

} // namespace orrindel
