/*
 * Converts onboarding states to their stored names and back.
 */
#include "app/onboarding/OnboardingState.h"

namespace orrindel {

std::string_view rawValue(OnboardingState state) {
    switch (state) {
    case OnboardingState::inProgress:
        return "inProgress";
    case OnboardingState::notNeeded:
        return "notNeeded";
    case OnboardingState::finished:
        return "finished";
    case OnboardingState::skipped:
        return "skipped";
    }
    return {};
}

// Compares against rawValue, so both directions share one spelling. A new state must also join
// this list, or its stored name would be read back as none.
std::optional<OnboardingState> onboardingStateFromRaw(std::string_view text) {
    for (OnboardingState state : {OnboardingState::inProgress, OnboardingState::notNeeded,
                                  OnboardingState::finished, OnboardingState::skipped})
        if (text == rawValue(state))
            return state;
    return std::nullopt;
}

} // namespace orrindel
