/*
 * Pins the order and equality of names, and the project list built on them. Names compare by
 * Unicode scalar value after canonical composition, so two spellings of é count as one name, while
 * case and locale play no part.
 */
#include "core/store/StringOrder.h"
#include "core/store/Project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace orrindel;

namespace {

const std::string cafeComposed = "caf\xC3\xA9";    // é as one scalar
const std::string cafeDecomposed = "cafe\xCC\x81"; // e + U+0301

TEST(StringOrder, CanonicallyEquivalentNamesAreEqual) {
    EXPECT_TRUE(namesEqual(cafeComposed, cafeDecomposed));
    // Neither may sort before the other, or sorting and equality would disagree and duplicates
    // could survive.
    EXPECT_FALSE(nameLess(cafeComposed, cafeDecomposed));
    EXPECT_FALSE(nameLess(cafeDecomposed, cafeComposed));
    EXPECT_EQ(nfc(cafeDecomposed), cafeComposed);
    EXPECT_TRUE(namesEqual("\xE2\x84\xAA", "K")); // the Kelvin sign composes to K
    EXPECT_FALSE(namesEqual("a", "A"));
}

TEST(StringOrder, ScalarOrderCaseSensitiveAndLocaleFree) {
    EXPECT_TRUE(nameLess("B", "a"));
    EXPECT_FALSE(nameLess("a", "B"));
    EXPECT_TRUE(nameLess("a", "ab")); // a proper prefix sorts first
    EXPECT_TRUE(nameLess("Z", "_"));
    EXPECT_TRUE(nameLess("_", "a"));
    // Uncomposed, the e (0x65) would sort before z (0x7A).
    EXPECT_TRUE(nameLess("cafz", cafeDecomposed)); // é (U+00E9) sorts after z once composed
    // Comparing UTF-16 units would reverse this, since U+1F600 starts with the surrogate D83D,
    // below FF21.
    EXPECT_TRUE(nameLess("\xEF\xBC\xA1", "\xF0\x9F\x98\x80")); // U+FF21 before U+1F600
}

TEST(StringOrder, TextThatIsNotUtf8ComparesByItsBytes) {
    EXPECT_FALSE(namesEqual("\xFF", "\xFE"));
    EXPECT_TRUE(nameLess("\xFE", "\xFF"));
    EXPECT_FALSE(namesEqual("\xFF", "\xEF\xBF\xBD")); // not the replacement character
}

TEST(ProjectListOrder, SharedFirstThenDistinctNamesAscending) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Project::listOrder({}), V{"shared"});
    EXPECT_EQ(Project::listOrder({"b", "shared", "a", "b"}), (V{"shared", "a", "b"}));
    EXPECT_EQ(Project::listOrder({"b", "B", "a"}), (V{"shared", "B", "a", "b"}));
    EXPECT_EQ(Project::listOrder({"shared", "shared"}), V{"shared"});
    // The two spellings merge, leaving three entries with shared; the last is checked with
    // namesEqual, so either spelling may be kept.
    auto listed = Project::listOrder({cafeDecomposed, cafeComposed, "cafe"});
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1], "cafe");
    EXPECT_TRUE(namesEqual(listed[2], cafeComposed));
}

TEST(ProjectConstants, ReservedNames) {
    EXPECT_EQ(Project::shared, "shared");
    EXPECT_EQ(Project::markerAccount, "__project__");
    EXPECT_EQ(Project::reservedNames(), (std::set<std::string>{"list", "help", "completion"}));
    EXPECT_EQ(Project::reservedNewNames(),
              (std::set<std::string>{"list", "help", "completion", "import", "export"}));
}

} // namespace
