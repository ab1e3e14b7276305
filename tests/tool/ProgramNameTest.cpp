/*
 * Checks that a program path starts the tool just when its last component is exactly the tool
 * word, case included.
 */
#include "core/tool/ProgramName.h"

#include <gtest/gtest.h>

using namespace orrindel;

TEST(ProgramName, OnlyTheExactToolWordStartsTheTool) {
    // "kelto/" fails because nothing follows its slash.
    struct Case {
        const char* firstArgument;
        bool tool;
    } cases[] = {
        {"kelto", true},   {"./kelto", true},   {"/usr/local/bin/kelto", true}, {"Kelto", false},
        {"kelto2", false}, {"orrindel", false}, {"/opt/kelto/orrindel", false}, {"kelto/", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(startsTheTool(c.firstArgument), c.tool) << c.firstArgument;
}
