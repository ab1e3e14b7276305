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
