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

// The texts a diff stands for, read back from its rows: the old one from its unchanged and
// removed lines, the new one from its unchanged and added lines.
struct ReadBack {
    std::vector<std::string> from;
    std::vector<std::string> to;
};

ReadBack readBack(const std::vector<DiffLine>& rows) {
    ReadBack texts;
    for (const auto& row : rows) {
        if (row.kind == K::context || row.kind == K::removed)
            texts.from.push_back(row.text);
        if (row.kind == K::context || row.kind == K::added)
            texts.to.push_back(row.text);
    }
    return texts;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

// Large files that differ a lot take the bounded comparison instead of the exact search: what it
// shows must still be a diff of the two texts, for edits of every kind and size, repeated lines
// and moved blocks included.
TEST(LineDiff, RowsAreADiffOfTheTwoTextsForRandomEditsOfAnySize) {
    std::mt19937 random(20260611);
    const std::vector<std::string> common = {"", "fi", "}", "done", "export PATH"};
    auto line = [&](int n) {
        return random() % 4 == 0 ? common[random() % common.size()] : "line " + std::to_string(n);
    };
    for (int round = 0; round < 60; ++round) {
        const std::size_t size = round < 40 ? random() % 60 : 2000 + random() % 4000;
        std::vector<std::string> from;
        int fresh = 0;
        for (std::size_t i = 0; i < size; ++i)
            from.push_back(line(fresh++));
        std::vector<std::string> to = from;
        const std::size_t edits = 1 + random() % (size / 2 + 2);
        for (std::size_t e = 0; e < edits; ++e) {
            const std::size_t at = to.empty() ? 0 : random() % to.size();
            switch (random() % 4) {
            case 0:
                to.insert(to.begin() + static_cast<long>(at), line(fresh++));
                break;
            case 1:
                if (!to.empty())
                    to.erase(to.begin() + static_cast<long>(at));
                break;
            case 2:
                if (!to.empty())
                    to[at] = line(fresh++);
                break;
            default: { // a block moves elsewhere
                const std::size_t length = std::min<std::size_t>(1 + random() % 30, to.size() - at);
                std::vector<std::string> block(to.begin() + static_cast<long>(at),
                                               to.begin() + static_cast<long>(at + length));
                to.erase(to.begin() + static_cast<long>(at),
                         to.begin() + static_cast<long>(at + length));
                const std::size_t where = to.empty() ? 0 : random() % (to.size() + 1);
                to.insert(to.begin() + static_cast<long>(where), block.begin(), block.end());
            }
            }
        }
        const auto rows = diff(joined(from), joined(to), 1'000'000'000);
        if (from == to) {
            EXPECT_TRUE(rows.empty());
            continue;
        }
        const ReadBack texts = readBack(rows);
        ASSERT_EQ(texts.from, from) << "round " << round;
        ASSERT_EQ(texts.to, to) << "round " << round;
    }
}

// Half the lines of a large file rewritten is too much for the exact search within its allowance;
// the lines that stayed are still shown unchanged, each rewritten line once on each side.
TEST(LineDiff, LargeFileWithHalfItsLinesRewrittenKeepsTheRestUnchanged) {
    std::string from, to;
    constexpr int lines = 8000;
    for (int i = 0; i < lines; ++i) {
        from += "setting " + std::to_string(i) + "\n";
        to += (i % 2 == 0 ? "setting " : "changed ") + std::to_string(i) + "\n";
    }
    const auto rows = diff(from, to, 1'000'000'000);
    int kept = 0, removed = 0, added = 0;
    for (const auto& row : rows) {
        kept += row.kind == K::context;
        removed += row.kind == K::removed;
        added += row.kind == K::added;
    }
    EXPECT_EQ(kept, lines / 2);
    EXPECT_EQ(removed, lines / 2);
    EXPECT_EQ(added, lines / 2);
    const ReadBack texts = readBack(rows);
    EXPECT_EQ(joined(texts.from), from);
    EXPECT_EQ(joined(texts.to), to);
}

// A large file with a few changes keeps the exact search: the shortest diff, its changes with
// their context and gaps.
TEST(LineDiff, LargeFileWithFewChangesShowsJustThem) {
    std::string from, to;
    for (int i = 0; i < 50'000; ++i) {
        const std::string line = "export SETTING_" + std::to_string(i) + "=value\n";
        from += line;
        to += i % 10'000 == 5'000 ? "export CHANGED_" + std::to_string(i) + "=value\n" : line;
    }
    const auto rows = diff(from, to);
    ASSERT_EQ(rows.size(), 5u * 7 + 1);
    EXPECT_EQ(rows[0], (DiffLine{K::gap, ""}));
    EXPECT_EQ(rows[3], (DiffLine{K::removed, "export SETTING_5000=value"}));
    EXPECT_EQ(rows[4], (DiffLine{K::added, "export CHANGED_5000=value"}));
}

} // namespace
} // namespace orrindel
