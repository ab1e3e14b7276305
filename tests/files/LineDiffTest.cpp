#include "core/files/LineDiff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

// The published search, keeping the V array of every D and walking back through them: the
// script every diff must match.
std::string publishedScript(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const long n = static_cast<long>(a.size());
    const long m = static_cast<long>(b.size());
    const long max = n + m;
    const long offset = max + 1;
    std::vector<long> v(2 * max + 3, 0);
    std::vector<std::vector<long>> trace;
    auto at = [&](std::vector<long>& arr, long k) -> long& { return arr[k + offset]; };
    bool done = false;
    for (long d = 0; d <= max && !done; ++d) {
        trace.push_back(v);
        for (long k = -d; k <= d; k += 2) {
            long x = (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? at(v, k + 1)
                                                                          : at(v, k - 1) + 1;
            long y = x - k;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            at(v, k) = x;
            if (x >= n && y >= m) {
                done = true;
                break;
            }
        }
    }
    std::vector<bool> deleted(a.size()), inserted(b.size());
    long x = n, y = m;
    for (long d = static_cast<long>(trace.size()) - 1; d > 0; --d) {
        std::vector<long>& vd = trace[d];
        const long k = x - y;
        const long prevK = (k == -d || (k != d && at(vd, k - 1) < at(vd, k + 1))) ? k + 1 : k - 1;
        const long prevX = at(vd, prevK);
        const long prevY = prevX - prevK;
        while (x > prevX && y > prevY) {
            --x;
            --y;
        }
        if (x == prevX)
            inserted[prevY] = true;
        else
            deleted[prevX] = true;
        x = prevX;
        y = prevY;
    }
    // The walk of the diff: removed lines first, then added ones, then one unchanged line.
    std::string walk;
    std::size_t i = 0, j = 0;
    while (true) {
        for (; i < a.size() && deleted[i]; ++i)
            walk += '-';
        if (i >= a.size() && j >= b.size())
            break;
        if (j < b.size() && inserted[j]) {
            walk += '+';
            ++j;
            continue;
        }
        walk += ' ';
        ++i;
        ++j;
    }
    return walk;
}

std::string scriptOf(const std::vector<DiffLine>& rows) {
    std::string walk;
    for (const auto& row : rows)
        if (row.kind != K::note && row.kind != K::gap)
            walk += row.kind == K::removed ? '-' : row.kind == K::added ? '+' : ' ';
    return walk;
}

// The search runs in linear memory; its script must be the published one, line for line, for
// texts of every shape: few distinct lines (many equally short scripts), insertions only,
// deletions only, total rewrites.
TEST(LineDiff, ScriptIsThePublishedOneForEveryShapeOfText) {
    std::mt19937 random(20261214);
    const std::vector<std::string> alphabets[] = {{"a\n", "b\n"},
                                                  {"a\n", "b\n", "c\n", "d\n", "e\n"},
                                                  {"x\n", "y\n", "x\r\n", "\xEF\xBB\xBFx\n"}};
    for (int round = 0; round < 3000; ++round) {
        const auto& alphabet = alphabets[round % 3];
        auto text = [&](std::size_t lines, std::size_t offset) {
            std::vector<std::string> out;
            for (std::size_t i = 0; i < lines; ++i)
                out.push_back(alphabet[(random() + offset) % alphabet.size()]);
            return out;
        };
        const auto a = text(random() % 40, 0);
        auto b = round % 7 == 0 ? a : text(random() % 40, round % 11 == 0 ? 1 : 0);
        if (round % 7 == 0 && !b.empty())
            b.erase(b.begin() + static_cast<long>(random() % b.size()));
        std::string from, to;
        for (const auto& line : a)
            from += line;
        for (const auto& line : b)
            to += line;
        const auto rows = diff(from, to, 1'000'000);
        if (rows.empty())
            continue;
        ASSERT_EQ(scriptOf(rows), publishedScript(a, b)) << from << "\n---\n" << to;
    }
}

} // namespace
} // namespace orrindel
