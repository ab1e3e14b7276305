#pragma once

#include "app/onboarding/SetupKind.h"

#include <optional>
#include <string_view>
#include <vector>

namespace orrindel {

// One unit of setup work, in the order setup offers them.
enum class OnboardingStep { kelto, agents, secrets, waitForSecrets, backups };

// The ordered steps of a kind: an additional computer waits for its secrets where a first one
// (or one that has not answered yet) adds them. Always four steps.
std::vector<OnboardingStep> onboardingSteps(std::optional<SetupKind> kind);

// The step's title in the Get Started checklist.
std::string_view stepTitle(std::optional<SetupKind> kind, OnboardingStep step);
// The step's title in the summary of the Done page.
std::string_view stepSummaryTitle(std::optional<SetupKind> kind, OnboardingStep step);

} // namespace orrindel
