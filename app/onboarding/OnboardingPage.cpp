/*
 * Maps pages to steps and works out which pages a setup kind shows. onboardingPages filters the
 * full page list by the kind's step list, and nextPage and previousPage search that filtered
 * result by page number. stepNumber skips the pages and counts positions in the step list itself.
 */
#include "app/onboarding/OnboardingPage.h"

#include <algorithm>

namespace orrindel {

// The range check is enough because the numbers from welcome to done have no gaps. The cast would
// not catch a number between them that has no page.
std::optional<OnboardingPage> onboardingPageFromRaw(int raw) {
    if (raw < rawValue(OnboardingPage::welcome) || raw > rawValue(OnboardingPage::done))
        return std::nullopt;
    return static_cast<OnboardingPage>(raw);
}

const std::vector<OnboardingPage>& allOnboardingPages() {
    // Built on the first call and shared afterwards. A page missing here is never shown for a
    // kind, and the neighbour searches rely on the ascending order.
    static const std::vector<OnboardingPage> pages = {
        OnboardingPage::welcome, OnboardingPage::kelto,          OnboardingPage::agents,
        OnboardingPage::secrets, OnboardingPage::waitForSecrets, OnboardingPage::backups,
        OnboardingPage::done,
    };
    return pages;
}

std::optional<OnboardingStep> stepOf(OnboardingPage page) {
    switch (page) {
    case OnboardingPage::welcome:
    case OnboardingPage::done:
        return std::nullopt;
    case OnboardingPage::kelto:
        return OnboardingStep::kelto;
    case OnboardingPage::agents:
        return OnboardingStep::agents;
    case OnboardingPage::secrets:
        return OnboardingStep::secrets;
    case OnboardingPage::waitForSecrets:
        return OnboardingStep::waitForSecrets;
    case OnboardingPage::backups:
        return OnboardingStep::backups;
    }
    return std::nullopt;
}

std::vector<OnboardingPage> onboardingPages(std::optional<SetupKind> kind) {
    const std::vector<OnboardingStep> steps = onboardingSteps(kind);
    std::vector<OnboardingPage> pages;
    for (OnboardingPage page : allOnboardingPages()) {
        std::optional<OnboardingStep> step = stepOf(page);
        // Pages without a step stay for every kind. For a first computer only waitForSecrets drops
        // out, which leaves the numbers 0, 1, 2, 3, 5 and 6.
        if (!step || std::ranges::find(steps, *step) != steps.end())
            pages.push_back(page);
    }
    return pages;
}

// The first larger number is the nearest one because the list ascends. On an additional computer,
// agents (2) leads to waitForSecrets (4), since 3 is left out.
std::optional<OnboardingPage> nextPage(std::optional<SetupKind> kind, OnboardingPage page) {
    for (OnboardingPage candidate : onboardingPages(kind))
        if (rawValue(candidate) > rawValue(page))
            return candidate;
    return std::nullopt;
}

std::optional<OnboardingPage> previousPage(std::optional<SetupKind> kind, OnboardingPage page) {
    const std::vector<OnboardingPage> pages = onboardingPages(kind);
    // Walks from the back so that the nearest smaller number is met first; from the front, nearly
    // every page would lead back to welcome.
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        if (rawValue(*it) < rawValue(page))
            return *it;
    return std::nullopt;
}

std::optional<int> stepNumber(std::optional<SetupKind> kind, OnboardingPage page) {
    std::optional<OnboardingStep> step = stepOf(page);
    if (!step)
        return std::nullopt;
    const std::vector<OnboardingStep> steps = onboardingSteps(kind);
    auto found = std::ranges::find(steps, *step);
    if (found == steps.end())
        return std::nullopt;
    // Backups gives 4 for both kinds, although its page number is 5.
    return static_cast<int>(found - steps.begin()) + 1;
}

} // namespace orrindel
