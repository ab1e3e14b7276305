/*
 * Checks how a setup kind determines the onboarding sequence: its ordered steps, its ordered
 * pages, the neighbours of a page and the page's step number. Both tests walk a table of literal
 * expectations, so adding or reordering a step means updating the lists in the first test and the
 * neighbour rows in the second. A kind that is not set yet is expected to give the same results as
 * a first computer.
 */
#include "app/onboarding/OnboardingPage.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

using P = OnboardingPage;
using S = OnboardingStep;
using Kind = std::optional<SetupKind>;

const Kind first = SetupKind::firstComputer;
const Kind additional = SetupKind::additionalComputer;
const Kind unanswered = std::nullopt;

TEST(OnboardingPage, StepsAndPagesOfEachKind) {
    struct Case {
        Kind kind;
        std::vector<S> steps;
        std::vector<P> pages;
    };
    // The pages are the steps in the same order, with welcome in front and done at the end, so
    // four steps give six pages. The kinds differ only in the third step.
    const Case cases[] = {
        {first,
         {S::kelto, S::agents, S::secrets, S::backups},
         {P::welcome, P::kelto, P::agents, P::secrets, P::backups, P::done}},
        {unanswered,
         {S::kelto, S::agents, S::secrets, S::backups},
         {P::welcome, P::kelto, P::agents, P::secrets, P::backups, P::done}},
        {additional,
         {S::kelto, S::agents, S::waitForSecrets, S::backups},
         {P::welcome, P::kelto, P::agents, P::waitForSecrets, P::backups, P::done}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(onboardingSteps(c.kind), c.steps);
        EXPECT_EQ(onboardingPages(c.kind), c.pages);
    }
}

// For each kind and page: where Next and Back go, and the page's step number.
TEST(OnboardingPage, NeighboursAndStepNumbers) {
    struct Case {
        Kind kind;
        P page;
        std::optional<P> next;
        std::optional<P> previous;
        // One-based position among the kind's steps, empty for welcome, done and a page the kind
        // does not show. For an additional computer, waitForSecrets is 3 and secrets has none.
        std::optional<int> number;
    };
    const Case cases[] = {
        {first, P::welcome, P::kelto, std::nullopt, std::nullopt},
        {first, P::kelto, P::agents, P::welcome, 1},
        {first, P::agents, P::secrets, P::kelto, 2},
        {first, P::secrets, P::backups, P::agents, 3},
        // A page the kind does not show still has neighbours, found by number.
        {first, P::waitForSecrets, P::backups, P::secrets, std::nullopt},
        {first, P::backups, P::done, P::secrets, 4},
        {first, P::done, std::nullopt, P::backups, std::nullopt},

        {unanswered, P::agents, P::secrets, P::kelto, 2},
        {unanswered, P::secrets, P::backups, P::agents, 3},
        {unanswered, P::waitForSecrets, P::backups, P::secrets, std::nullopt},
        {unanswered, P::backups, P::done, P::secrets, 4},

        {additional, P::welcome, P::kelto, std::nullopt, std::nullopt},
        {additional, P::kelto, P::agents, P::welcome, 1},
        {additional, P::agents, P::waitForSecrets, P::kelto, 2},
        {additional, P::secrets, P::waitForSecrets, P::agents, std::nullopt},
        {additional, P::waitForSecrets, P::backups, P::agents, 3},
        {additional, P::backups, P::done, P::waitForSecrets, 4},
        {additional, P::done, std::nullopt, P::backups, std::nullopt},
    };
    for (const auto& c : cases) {
        // A failed EXPECT lets the loop go on, so the trace has to say which row failed.
        SCOPED_TRACE(testing::Message() << "kind " << (c.kind ? rawValue(*c.kind) : "none")
                                        << ", page " << rawValue(c.page));
        EXPECT_EQ(nextPage(c.kind, c.page), c.next);
        EXPECT_EQ(previousPage(c.kind, c.page), c.previous);
        EXPECT_EQ(stepNumber(c.kind, c.page), c.number);
    }
}

} // namespace
} // namespace orrindel
