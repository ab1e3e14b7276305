#pragma once

#include "app/onboarding/OnboardingStep.h"
#include "app/onboarding/SetupKind.h"

#include <optional>
#include <vector>

namespace orrindel {

// A page of the setup window. The order of the numbers is the order in which pages follow each
// other; a kind leaves out the page of the step it does not have.
enum class OnboardingPage {
    welcome = 0,
    kelto = 1,
    agents = 2,
    secrets = 3,
    waitForSecrets = 4,
    backups = 5,
    done = 6,
};

inline int rawValue(OnboardingPage page) {
    return static_cast<int>(page);
}
// 0 to 6 give their page; any other number gives none.
std::optional<OnboardingPage> onboardingPageFromRaw(int raw);

// Every page, in number order.
const std::vector<OnboardingPage>& allOnboardingPages();
// The step a page stands for; none for the welcome and done pages.
std::optional<OnboardingStep> stepOf(OnboardingPage page);
// The pages the setup window walks through for a kind, in order.
std::vector<OnboardingPage> onboardingPages(std::optional<SetupKind> kind);

// Neighbours are found by number, so a page the kind does not show still has neighbours.
// The page Next goes to; none on the last page.
std::optional<OnboardingPage> nextPage(std::optional<SetupKind> kind, OnboardingPage page);
// The page Back goes to; none on the first page.
std::optional<OnboardingPage> previousPage(std::optional<SetupKind> kind, OnboardingPage page);

// The page's 1-based position in the kind's step list; none for a page without a step or with
// a step the kind does not have.
std::optional<int> stepNumber(std::optional<SetupKind> kind, OnboardingPage page);

} // namespace orrindel
