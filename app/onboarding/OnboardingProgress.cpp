/*
 * Decides from one snapshot which setup steps are still open and what to say about backups.
 * openSteps and isDone both go through isOpen, so they cannot disagree about a step.
 * backupsStepProblem reads the backup fields on its own and can stay silent while the step is
 * open.
 */
#include "app/onboarding/OnboardingProgress.h"

#include <algorithm>
#include <variant>

namespace orrindel {

namespace {

bool isCurrent(const OnboardingAgent& agent) {
    return std::holds_alternative<AgentInstructionStatus::Current>(agent.status.value);
}

bool isOpen(const OnboardingProgress& p, OnboardingStep step) {
    switch (step) {
    case OnboardingStep::kelto:
        return p.kelto != CommandLinkStatus::installed;
    case OnboardingStep::agents:
        // all_of is true for an empty list, so without this branch the step would count as done
        // with no agent found and no prompt copied.
        if (p.agents.empty())
            return !p.promptCopied;
        return !std::ranges::all_of(p.agents, isCurrent);
    case OnboardingStep::secrets:
        return !p.hasSecrets;
    case OnboardingStep::waitForSecrets:
        return p.awaitingSync;
    case OnboardingStep::backups:
        return p.keyState != BackupKeyState::confirmed || p.backupProblem;
    }
    return true;
}

} // namespace

std::vector<OnboardingStep> OnboardingProgress::openSteps() const {
    std::vector<OnboardingStep> open;
    for (OnboardingStep step : onboardingSteps(setupKind))
        if (isOpen(*this, step))
            open.push_back(step);
    return open;
}

bool OnboardingProgress::isDone(OnboardingStep step) const {
    return !isOpen(*this, step);
}

std::optional<std::string> OnboardingProgress::backupsStepProblem() const {
    const bool additional = setupKind == SetupKind::additionalComputer;
    // Comes first, so without a key even a set backupProblem is not reported.
    if (keyState == BackupKeyState::absent)
        return std::nullopt;
    // The key-changed notice is the backups page's own business; the step points elsewhere.
    if (backupProblem && *backupProblem != keyChangedNoticeText)
        return backupProblem;
    // Reached with no problem or only the key-changed notice, so any other problem takes
    // precedence over these texts.
    switch (keyState) {
    case BackupKeyState::unreadable:
        return additional ? "The backup key from your other computer can't be read here."
                          : "The backup key can't be read on this computer.";
    case BackupKeyState::unconfirmed:
        // Nothing is said here, yet isOpen keeps the step open until the key is confirmed.
        if (additional)
            return std::nullopt;
        return "The backup password isn't confirmed on this computer. Open Settings to check "
               "backups.";
    case BackupKeyState::absent:
    case BackupKeyState::confirmed:
    case BackupKeyState::reading:
        break;
    }
    return std::nullopt;
}

} // namespace orrindel
