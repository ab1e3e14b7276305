#include "core/store/TagRule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace orrindel;

namespace {

struct TagCase {
    std::string typed;
    std::optional<std::string> stored;
};

TEST(TagRule, NormalizeOneTag) {
    const TagCase cases[] = {
        {"  #API-Keys ", "api-keys"},
        {"prod", "prod"},
        {"Prod_2", "prod_2"},
        {"#", std::nullopt},      // empty once the hash is dropped
        {"##work", std::nullopt}, // only one hash is dropped
        {"# work", std::nullopt}, // nothing is trimmed after the hash
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"a.b", std::nullopt},
        {"two words", std::nullopt},
        {"caf\xC3\xA9", std::nullopt},
        {"cafe\xCC\x81", std::nullopt},
        {"\t\n\r\v\fci\xC2\x85", "ci"}, // tabs, line breaks and U+0085 are trimmed
        {"\xE2\x80\x83"
         "ci\xE3\x80\x80",
         "ci"}, // so are U+2003 and U+3000 (category Z)
        {"\xE2\x80\xA8"
         "ci\xE2\x80\xA9",
         "ci"}, // and the line and paragraph separators
        {"\xC2\xA0"
         "ci",
         "ci"}, // and the no-break space
        {"\xE2\x80\x8B"
         "ci",
         std::nullopt}, // U+200B is no white space (category Cf)
        {"#-_09az", "-_09az"},
        {"K\xE2\x84\xAA", "kk"},     // lower-casing comes first: the Kelvin sign becomes k
        {"\xC4\xB0x", std::nullopt}, // capital I with dot becomes i + U+0307
    };
    for (const auto& c : cases)
        EXPECT_EQ(TagRule::normalizeTag(c.typed), c.stored) << c.typed;
}

TEST(TagRule, LengthIsFrom1To32Characters) {
    EXPECT_EQ(TagRule::normalizeTag(std::string(32, 'a')), std::string(32, 'a'));
    EXPECT_EQ(TagRule::normalizeTag(std::string(33, 'a')), std::nullopt);
    EXPECT_EQ(TagRule::normalizeTag("#" + std::string(32, 'a')), std::string(32, 'a'));
    EXPECT_EQ(TagRule::normalizeTag("  " + std::string(32, 'A') + "\n"), std::string(32, 'a'));
    // 32 characters of two scalars each: short enough, refused only because not ASCII.
    std::string accented;
    for (int i = 0; i < 32; ++i)
        accented += "e\xCC\x81";
    EXPECT_EQ(TagRule::normalizeTag(accented), std::nullopt);
}

TEST(TagRule, NormalizeListDropsMergesAndSorts) {
    EXPECT_EQ(TagRule::normalizeTags({"B", "b", " a ", "x y", "#a"}),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(TagRule::normalizeTags({}), std::vector<std::string>{});
    // Byte order: the dash before the digits, the digits before the underscore, the underscore
    // before the letters.
    EXPECT_EQ(TagRule::normalizeTags({"a", "_", "1", "-", "#A", "Z"}),
              (std::vector<std::string>{"-", "1", "_", "a", "z"}));
}

TEST(TagRule, HintIsWordForWord) {
    EXPECT_EQ(TagRule::hint,
              "Tags use lowercase letters, digits, dashes and underscores, up to 32 characters.");
}

} // namespace
