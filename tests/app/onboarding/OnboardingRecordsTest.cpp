/*
 * Checks that the stored values of the setup records turn into enums and back without loss. A
 * table drives each test: the raw value goes through the reading function, which gives an enum
 * value or nullopt, and where it gives one, rawValue must lead back to the same raw value. No
 * model, store or settings take part.
 */
#include "app/onboarding/OnboardingPage.h"
#include "app/onboarding/OnboardingState.h"
#include "app/onboarding/SetupKind.h"

#include <gtest/gtest.h>

#include <string>

namespace orrindel {
namespace {

// The stored texts are not the enumerators' names: "firstMac" reads as firstComputer, while
// "firstComputer" itself reads as nothing. Case and a trailing blank count too.
TEST(SetupKind, ReadsOnlyExactCaseNames) {
    struct Case {
        std::string text;
        std::optional<SetupKind> kind;
    };
    const Case cases[] = {
        {"firstMac", SetupKind::firstComputer},
        {"additionalMac", SetupKind::additionalComputer},
        {"FirstMac", std::nullopt},
        {"firstMac ", std::nullopt},
        {"firstComputer", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(setupKindFromRaw(c.text), c.kind) << c.text;
        if (c.kind) {
            EXPECT_EQ(rawValue(*c.kind), c.text);
        }
    }
}

TEST(OnboardingState, ReadsOnlyExactCaseNames) {
    struct Case {
        std::string text;
        std::optional<OnboardingState> state;
    };
    const Case cases[] = {
        {"inProgress", OnboardingState::inProgress},
        {"notNeeded", OnboardingState::notNeeded},
        {"finished", OnboardingState::finished},
        {"skipped", OnboardingState::skipped},
        {"InProgress", std::nullopt},
        {"Skipped", std::nullopt},
        {"done", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(onboardingStateFromRaw(c.text), c.state) << c.text;
        if (c.state) {
            EXPECT_EQ(rawValue(*c.state), c.text);
        }
    }
}

TEST(OnboardingPage, NumbersAndSteps) {
    struct Case {
        int raw;
        std::optional<OnboardingPage> page;
        std::optional<OnboardingStep> step;
    };
    const Case cases[] = {
        {-1, std::nullopt, std::nullopt},
        {0, OnboardingPage::welcome, std::nullopt},
        {1, OnboardingPage::kelto, OnboardingStep::kelto},
        {2, OnboardingPage::agents, OnboardingStep::agents},
        {3, OnboardingPage::secrets, OnboardingStep::secrets},
        {4, OnboardingPage::waitForSecrets, OnboardingStep::waitForSecrets},
        {5, OnboardingPage::backups, OnboardingStep::backups},
        {6, OnboardingPage::done, std::nullopt},
        {7, std::nullopt, std::nullopt},
    };
    std::vector<OnboardingPage> inOrder;
    for (const auto& c : cases) {
        EXPECT_EQ(onboardingPageFromRaw(c.raw), c.page) << c.raw;
        // The numbers -1 and 7 lie just outside the range 0 to 6 and have no page to convert back.
        if (!c.page)
            continue;
        inOrder.push_back(*c.page);
        EXPECT_EQ(rawValue(*c.page), c.raw);
        EXPECT_EQ(stepOf(*c.page), c.step) << c.raw;
    }
    // The table rises by number, so inOrder ends as the seven pages from welcome to done, and
    // allOnboardingPages must give them in that order.
    EXPECT_EQ(allOnboardingPages(), inOrder);
}

} // namespace
} // namespace orrindel
