/*
 * Checks how the kind of computer changes the wording of the setup steps. Each table row goes
 * through stepTitle and stepSummaryTitle, which take the kind first and accept nullopt for a
 * choice not yet made.
 */
#include "app/onboarding/OnboardingStep.h"

#include <gtest/gtest.h>

#include <string>

namespace orrindel {
namespace {

using S = OnboardingStep;
using Kind = std::optional<SetupKind>;

TEST(OnboardingStep, Titles) {
    struct Case {
        S step;
        Kind kind;
        std::string title;
        std::string summaryTitle;
    };
    // The two titles differ for waitForSecrets alone: "Waiting for" on the page, "Wait for" in the
    // summary. The kind matters for backups, where nullopt gives the same title as firstComputer.
    const Case cases[] = {
        {S::kelto, SetupKind::firstComputer, "Install kelto", "Install kelto"},
        {S::kelto, SetupKind::additionalComputer, "Install kelto", "Install kelto"},
        {S::agents, std::nullopt, "Tell Your Agents", "Tell Your Agents"},
        {S::agents, SetupKind::additionalComputer, "Tell Your Agents", "Tell Your Agents"},
        {S::secrets, SetupKind::firstComputer, "Add Your First Secrets", "Add Your First Secrets"},
        {S::waitForSecrets, SetupKind::additionalComputer, "Waiting for Your Secrets",
         "Wait for Your Secrets"},
        {S::backups, SetupKind::additionalComputer, "Backups on This Computer",
         "Backups on This Computer"},
        {S::backups, SetupKind::firstComputer, "Turn On Backups", "Turn On Backups"},
        {S::backups, std::nullopt, "Turn On Backups", "Turn On Backups"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stepTitle(c.kind, c.step), c.title);
        EXPECT_EQ(stepSummaryTitle(c.kind, c.step), c.summaryTitle);
    }
}

} // namespace
} // namespace orrindel
