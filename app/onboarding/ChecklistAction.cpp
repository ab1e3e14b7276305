#include "app/onboarding/ChecklistAction.h"

namespace orrindel {

std::optional<ChecklistAction> checklistActionFor(const OnboardingProgress& progress,
                                                  OnboardingStep step) {
    switch (step) {
    case OnboardingStep::kelto:
        // Another file holds the path; the row explains instead of offering to overwrite it.
        if (progress.kelto == CommandLinkStatus::occupied)
            return std::nullopt;
        return ChecklistAction::install;
    case OnboardingStep::agents:
        return progress.agents.empty() ? ChecklistAction::copySetupPrompt
                                       : ChecklistAction::addToAgents;
    case OnboardingStep::secrets:
        return ChecklistAction::addSecret;
    case OnboardingStep::waitForSecrets:
        if (!progress.awaitingSync)
            return std::nullopt;
        return ChecklistAction::checkNow;
    case OnboardingStep::backups:
        // Nothing to offer before the key is known.
        if (progress.keyState == BackupKeyState::reading)
            return std::nullopt;
        if (progress.keyState == BackupKeyState::absent) {
            // The other computer's key may still arrive.
            if (progress.awaitingSync)
                return std::nullopt;
            return ChecklistAction::turnOnBackups;
        }
        if (progress.keyState == BackupKeyState::unconfirmed &&
            progress.setupKind == SetupKind::additionalComputer)
            return ChecklistAction::enterBackupPassword;
        return ChecklistAction::openBackupSettings;
    }
    return std::nullopt;
}

} // namespace orrindel
