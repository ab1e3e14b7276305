#include "core/tool/LeftOutNames.h"

#include <gtest/gtest.h>

using namespace orrindel;

TEST(LeftOutNames, TheNoticeNamesAFewEscapedThenCountsTheRest) {
    struct Case {
        std::vector<std::string> names;
        std::string notice;
    } cases[] = {
        {{}, ""},
        {{"A=B"},
         "kelto: left out 1 secret whose name isn't a valid variable name (A=B); Orrindel shows "
         "it.\n"},
        {{"A=B", "LINE\nFEED"},
         "kelto: left out 2 secrets whose names aren't valid variable names (A=B and LINE\\nFEED); "
         "Orrindel shows them.\n"},
        {{"a", "b\\c", "d\te"},
         "kelto: left out 3 secrets whose names aren't valid variable names (a, b\\\\c and d\\te); "
         "Orrindel shows them.\n"},
        {{"a", "b", std::string("c\x01\xff", 3), "d", "e"},
         "kelto: left out 5 secrets whose names aren't valid variable names (a, b, "
         "c\\x01\\xff and 2 more); Orrindel shows them.\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(leftOutNotice(c.names), c.notice) << ::testing::PrintToString(c.names);
}

TEST(LeftOutNames, TheNoticeOfValuesTheEnvironmentCantCarrySaysWhyForEach) {
    const std::string large = " is larger than the " + std::to_string(entrySizeLimit() / 1024) +
                              " KiB the kernel takes for one variable";
    struct Case {
        std::vector<std::pair<std::string, Uncarried>> leftOut;
        std::string notice;
    } cases[] = {
        {{}, ""},
        {{{"A", Uncarried::nulByte}},
         "kelto: left out 1 secret whose value an environment variable can't carry (A holds a "
         "NUL byte); make it a file secret in Orrindel.\n"},
        {{{"A", Uncarried::nulByte}, {"B", Uncarried::tooLarge}},
         "kelto: left out 2 secrets whose values environment variables can't carry (A holds a NUL "
         "byte and B" +
             large + "); make them file secrets in Orrindel.\n"},
        {{{"A", Uncarried::tooLarge},
          {"B", Uncarried::tooLarge},
          {"C", Uncarried::nulByte},
          {"D", Uncarried::nulByte}},
         "kelto: left out 4 secrets whose values environment variables can't carry (A" + large +
             ", B" + large +
             ", C holds a NUL byte and 1 more); make them file secrets in "
             "Orrindel.\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uncarriedNotice(c.leftOut), c.notice) << c.leftOut.size();
}
