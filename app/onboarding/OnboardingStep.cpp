/*
 * Holds the step list for each setup kind and the titles of the steps. Both title functions share
 * one table, in which the kind changes only the backups title.
 */
#include "app/onboarding/OnboardingStep.h"

namespace orrindel {

std::vector<OnboardingStep> onboardingSteps(std::optional<SetupKind> kind) {
    // An empty optional never equals a value, so a kind not answered yet takes the secrets branch.
    OnboardingStep third = kind == SetupKind::additionalComputer ? OnboardingStep::waitForSecrets
                                                                 : OnboardingStep::secrets;
    return {OnboardingStep::kelto, OnboardingStep::agents, third, OnboardingStep::backups};
}

std::string_view stepTitle(std::optional<SetupKind> kind, OnboardingStep step) {
    // The only title that differs between the two places; stepSummaryTitle supplies the others.
    if (step == OnboardingStep::waitForSecrets)
        return "Waiting for Your Secrets";
    return stepSummaryTitle(kind, step);
}

std::string_view stepSummaryTitle(std::optional<SetupKind> kind, OnboardingStep step) {
    switch (step) {
    case OnboardingStep::kelto:
        return "Install kelto";
    case OnboardingStep::agents:
        return "Tell Your Agents";
    case OnboardingStep::secrets:
        return "Add Your First Secrets";
    case OnboardingStep::waitForSecrets:
        return "Wait for Your Secrets";
    case OnboardingStep::backups:
        return kind == SetupKind::additionalComputer ? "Backups on This Computer"
                                                     : "Turn On Backups";
    }
    return {};
}

} // namespace orrindel
