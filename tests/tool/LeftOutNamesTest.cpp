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

// A value too large is told of by the size of its text as the environment would carry it, which
// is more than its stored size where that isn't UTF-8.
TEST(LeftOutNames, TheNoticeOfValuesTheEnvironmentCantCarrySaysWhyForEach) {
    const std::string limit = ", with its name more than the " +
                              std::to_string(entrySizeLimit() / 1024) +
                              " KiB the kernel takes for one variable";
    struct Case {
        std::vector<UncarriedValue> leftOut;
        std::string notice;
    } cases[] = {
        {{}, ""},
        {{{"A", Uncarried::nulByte, 10, false}},
         "kelto: left out 1 secret whose value an environment variable can't carry (A holds a "
         "NUL byte); make it a file secret in Orrindel.\n"},
        {{{"A", Uncarried::tooLarge, 150'000, true}},
         "kelto: left out 1 secret whose value an environment variable can't carry (A is 150,000 "
         "bytes as text" +
             limit + "); make it a file secret in Orrindel.\n"},
        {{{"A", Uncarried::nulByte, 3, false}, {"B", Uncarried::tooLarge, 200'000, false}},
         "kelto: left out 2 secrets whose values environment variables can't carry (A holds a NUL "
         "byte and B is 200,000 bytes" +
             limit + "); make them file secrets in Orrindel.\n"},
        {{{"A", Uncarried::tooLarge, 1'234'567, false},
          {"B", Uncarried::tooLarge, 131'068, false},
          {"C", Uncarried::nulByte, 1, false},
          {"D", Uncarried::nulByte, 1, false}},
         "kelto: left out 4 secrets whose values environment variables can't carry (A is "
         "1,234,567 bytes" +
             limit + ", B is 131,068 bytes" + limit +
             ", C holds a NUL byte and 1 more); make them file secrets in Orrindel.\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uncarriedNotice(c.leftOut), c.notice) << c.leftOut.size();
}

// An item found under its project and name whose value the keyring can't hand over is named, and
// the notice says its value couldn't be read; the items that no project and name lead to have a
// notice of their own.
TEST(LeftOutNames, TheNoticeOfUnreadValuesNamesEachItem) {
    using Reason = UnreadableItem::Reason;
    auto item = [](std::string service, std::string account, Reason reason) {
        return UnreadableItem{"/path/" + account, {std::move(service), std::move(account)}, reason};
    };
    const std::vector<UnreadableItem> mixed = {
        item("p.web", "ODD", Reason::valueUnreadable),
        item("p.web", "", Reason::attributesUnreadable),
        item("p.shared", "LINE\nFEED", Reason::valueUnreadable),
    };
    EXPECT_EQ(unreadValuesNotice(mixed, "p."),
              "kelto: left out 2 secrets whose values couldn't be read (web/ODD and "
              "shared/LINE\\nFEED); another program stored them in a form the keyring can't hand "
              "over.\n");
    EXPECT_EQ(unplacedNotice(mixed, "p."),
              "kelto: left out 1 keyring item that no project and name lead to (web/(unreadable)); "
              "Orrindel lists it as unreadable.\n");
    EXPECT_EQ(unreadValuesNotice({mixed[0]}, "p."),
              "kelto: left out 1 secret whose value couldn't be read (web/ODD); another program "
              "stored it in a form the keyring can't hand over.\n");
    EXPECT_EQ(unreadValuesNotice({mixed[1]}, "p."), "");
    EXPECT_EQ(unplacedNotice({mixed[0], mixed[2]}, "p."), "");
}
