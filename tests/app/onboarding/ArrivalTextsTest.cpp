/*
 * Checks the wording of project and secret counts, where each noun takes the singular for exactly
 * one, independently of the other.
 */
#include "app/onboarding/ArrivalTexts.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

TEST(ArrivalTexts, CountsPhraseUsesSingularForOneAndPlainDigits) {
    struct Case {
        int projects;
        int secrets;
        std::string phrase;
    };
    for (const Case& c :
         {Case{0, 0, "0 projects, 0 secrets"}, Case{1, 1, "1 project, 1 secret"},
          Case{1, 3, "1 project, 3 secrets"}, Case{2, 1234, "2 projects, 1234 secrets"}}) {
        ArrivalSummary summary;
        // Projects are counted by the length of their list, secrets by a separate number.
        summary.projects.resize(static_cast<std::size_t>(c.projects));
        summary.secretCount = c.secrets;
        EXPECT_EQ(countsPhrase(summary), c.phrase);
    }
    EXPECT_EQ(secretCountText(0), "0 secrets");
    EXPECT_EQ(secretCountText(1), "1 secret");
}

} // namespace
} // namespace orrindel
