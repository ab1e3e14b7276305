#pragma once

#include <optional>
#include <string_view>

namespace orrindel {

// How onboarding ended, stored by its case name. No state means not decided yet.
enum class OnboardingState {
    // The setup window is being shown or will be shown.
    inProgress,
    // Decided at launch: this computer needs no setup.
    notNeeded,
    // The user went through to the end.
    finished,
    // The user chose "Skip Setup".
    skipped,
};

std::string_view rawValue(OnboardingState state);
// Exactly one of the four case names gives its state; any other text gives none.
std::optional<OnboardingState> onboardingStateFromRaw(std::string_view text);

} // namespace orrindel
