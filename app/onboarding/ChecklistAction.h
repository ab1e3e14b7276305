#pragma once

#include "app/onboarding/OnboardingProgress.h"
#include "app/onboarding/OnboardingStep.h"

#include <optional>

namespace orrindel {

// The action button of one step of the Get Started checklist.
enum class ChecklistAction {
    // Install the `kelto` command link.
    install,
    // Add the instruction section to the instruction file of each agent found.
    addToAgents,
    // Copy the setup prompt for other agents.
    copySetupPrompt,
    // Open the Add Secret sheet.
    addSecret,
    // Open the Turn On Backups sheet.
    turnOnBackups,
    // Open the Backups tab of the settings window.
    openBackupSettings,
    // Check for arrived secrets now.
    checkNow,
    // Ask for the backup password of the other computer.
    enterBackupPassword,
};

// The action a step offers, or none.
std::optional<ChecklistAction> checklistActionFor(const OnboardingProgress& progress,
                                                  OnboardingStep step);

} // namespace orrindel
