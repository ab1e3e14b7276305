/*
 * Checks a decoder that reads one UTF-8 scalar at a byte offset, first on single sequences and
 * then by walking a mixed string. In the walk, each returned length gives the next offset, so
 * value and length must agree for the reader to stay in step. The replacements found are then
 * compared with those lossyUtf8 writes for the same bytes.
 */
#include "core/platform/Utf8.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

TEST(Utf8ScalarAt, ReadsEachLengthAndTakesAMaximalInvalidSequenceAsOneReplacement) {
    struct Case {
        std::string_view bytes;
        char32_t value;
        std::size_t length;
    } cases[] = {
        {"A", U'A', 1},
        {"\xc2\xa0", 0xA0, 2},
        {"\xe3\x80\x80", 0x3000, 3},
        {"\xf0\x9f\x94\x91", 0x1F511, 4},
        {"\xe3\x80", 0xFFFD, 2},         // cut off: the two bytes there are
        {"\xe3\x80!", 0xFFFD, 2},        // broken off by another character
        {"\xc0\xa0", 0xFFFD, 1},         // overlong form of a space
        {"\xed\xa0\x80", 0xFFFD, 1},     // surrogate
        {"\xf4\x90\x80\x80", 0xFFFD, 1}, // beyond U+10FFFF
        {"\x80", 0xFFFD, 1},             // continuation byte alone
        {"\xff", 0xFFFD, 1},
    };
    for (const auto& c : cases) {
        auto scalar = utf8ScalarAt(c.bytes, 0);
        EXPECT_EQ(scalar.value, c.value) << testing::PrintToString(c.bytes);
        EXPECT_EQ(scalar.length, c.length) << testing::PrintToString(c.bytes);
    }
    // The offset counts bytes: index 1 skips the "a" and lands on the lead byte 0xC2.
    EXPECT_EQ(utf8ScalarAt("a\xc2\xa0", 1).value, 0xA0u);
}

TEST(Utf8ScalarAt, StepsThroughTextAsLossyUtf8ReplacesIt) {
    // Seven steps: "a", the cut-off E3 80 as one replacement, U+00A0, the lone 80, U+1F511, "z"
    // and the cut-off F0 9F. Three of them are replacements.
    const std::string_view bytes = "a\xe3\x80\xc2\xa0\x80\xf0\x9f\x94\x91z\xf0\x9f";
    std::size_t replacements = 0, characters = 0;
    for (std::size_t i = 0; i < bytes.size(); ++characters) {
        auto scalar = utf8ScalarAt(bytes, i);
        replacements += scalar.value == 0xFFFD;
        // A length of zero would keep this loop from ending, so malformed input must also advance
        // by at least one byte.
        i += scalar.length;
    }
    const std::string lossy = lossyUtf8(bytes);
    std::size_t lossyReplacements = 0;
    for (auto at = lossy.find("\xef\xbf\xbd"); at != std::string::npos;
         at = lossy.find("\xef\xbf\xbd", at + 1))
        ++lossyReplacements;
    EXPECT_EQ(replacements, lossyReplacements);
    EXPECT_EQ(characters, 7u);
}

} // namespace
} // namespace orrindel
