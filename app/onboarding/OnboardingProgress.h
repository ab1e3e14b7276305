#pragma once

#include "app/model/BackupKeyState.h"
#include "app/onboarding/OnboardingStep.h"
#include "app/onboarding/SetupKind.h"
#include "core/files/AgentInstructions.h"
#include "core/tool/CommandInstaller.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// An AI agent found under the home folder, with its global instruction file and that file's state.
struct OnboardingAgent {
    std::string name;
    std::filesystem::path file;
    AgentInstructionStatus status;
    friend bool operator==(const OnboardingAgent&, const OnboardingAgent&) = default;
};

// A snapshot of how far setup is. The default value is the state before anything is known.
struct OnboardingProgress {
    CommandLinkStatus kelto = CommandLinkStatus::notInstalled;
    // Empty when no supported agent is installed.
    std::vector<OnboardingAgent> agents;
    // The setup prompt for other agents was copied at least once.
    bool promptCopied = false;
    bool hasSecrets = false;
    bool backupsOn = false;
    std::optional<std::string> backupProblem;
    BackupKeyState keyState = BackupKeyState::absent;
    std::optional<SetupKind> setupKind;
    // This computer waits for its secrets.
    bool awaitingSync = false;

    friend bool operator==(const OnboardingProgress&, const OnboardingProgress&) = default;

    // The steps of the kind's list that are not done, in list order.
    std::vector<OnboardingStep> openSteps() const;
    // Answers for any step, whether or not the kind has it.
    bool isDone(OnboardingStep step) const;
    // What keeps the backups step from being done, in the user's words; none when nothing
    // needs saying.
    std::optional<std::string> backupsStepProblem() const;
};

} // namespace orrindel
