#include "core/files/LineDiff.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

using K = DiffLine::Kind;

std::vector<DiffLine> diff(std::optional<std::string> from, const std::string& to,
                           int context = 2) {
    std::optional<Bytes> f;
    if (from)
        f = toBytes(*from);
    return LineDiff::lines(f, toBytes(to), context);
}

const DiffLine kNote{K::note, "No newline at end of file"};

TEST(LineDiff, EqualLinesGiveNothing) {
    EXPECT_TRUE(diff("a\nb\n", "a\nb\n").empty());
    EXPECT_TRUE(diff(std::nullopt, "").empty());
    EXPECT_TRUE(diff("", "").empty());
    // Both invalid sequences decode to U+FFFD.
    EXPECT_TRUE(diff("\xFF\n", "\xFE\n").empty());
}

TEST(LineDiff, NewFileShowsOnlyAddedLines) {
    EXPECT_EQ(diff(std::nullopt, "a"), (std::vector<DiffLine>{{K::added, "a"}, kNote}));
    EXPECT_EQ(diff(std::nullopt, "a\r\nb\n"),
              (std::vector<DiffLine>{{K::added, "a"}, {K::added, "b"}}));
}

TEST(LineDiff, FinalNewlineAddedShowsTheLineOnBothSides) {
    EXPECT_EQ(diff("a", "a\n"), (std::vector<DiffLine>{{K::removed, "a"}, kNote, {K::added, "a"}}));
}

TEST(LineDiff, LineEndingAndByteOrderMarkChangesAreVisible) {
    EXPECT_EQ(
        diff("x\r\na\r\n", "x\r\na\n"),
        (std::vector<DiffLine>{{K::context, "x"}, {K::removed, "a\xE2\x90\x8D"}, {K::added, "a"}}));
    EXPECT_EQ(diff("a\n", "\xEF\xBB\xBF"
                          "a\n"),
              (std::vector<DiffLine>{{K::removed, "a"}, {K::added, "[BOM]a"}}));
}

std::string numbered(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i)
        s += "l" + std::to_string(i) + "\n";
    return s;
}

TEST(LineDiff, ContextAndGaps) {
    const std::string old = numbered(1, 10) + "old\n" + numbered(11, 20);
    const std::string now = numbered(1, 10) + "new\n" + numbered(11, 20);
    EXPECT_EQ(diff(old, now), (std::vector<DiffLine>{{K::gap, ""},
                                                     {K::context, "l9"},
                                                     {K::context, "l10"},
                                                     {K::removed, "old"},
                                                     {K::added, "new"},
                                                     {K::context, "l11"},
                                                     {K::context, "l12"},
                                                     {K::gap, ""}}));
}

TEST(LineDiff, GapBetweenTwoChangesOnlyWhenContextIsSmall) {
    const std::string old = "a\n" + numbered(1, 5) + "b\n";
    const std::string now = "A\n" + numbered(1, 5) + "B\n";
    auto two = diff(old, now, 2);
    // removed a, added A, l1, l2, gap for l3, l4, l5, removed b, added B
    ASSERT_EQ(two.size(), 9u);
    EXPECT_EQ(two[0], (DiffLine{K::removed, "a"}));
    EXPECT_EQ(two[4], (DiffLine{K::gap, ""}));
    for (const auto& line : diff(old, now, 3))
        EXPECT_NE(line.kind, K::gap);
}

TEST(LineDiff, OnlyChangesAreReported) {
    auto d = diff("a\nb\nc\n", "a\nc\nd\n");
    EXPECT_EQ(d, (std::vector<DiffLine>{
                     {K::context, "a"}, {K::removed, "b"}, {K::context, "c"}, {K::added, "d"}}));
}

} // namespace
} // namespace orrindel
