#include "core/files/LineDiff.h"

#include "core/files/Utf8Text.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace orrindel::LineDiff {

namespace {

struct Lines {
    std::vector<std::string> lines;
    bool endsWithNewline = true;
};

Lines linesOf(const Bytes& bytes) {
    const std::string text = decodeUtf8Replacing(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    Lines result;
    std::size_t begin = 0;
    while (true) {
        const std::size_t cut = text.find('\n', begin);
        if (cut == std::string::npos) {
            result.lines.push_back(text.substr(begin));
            break;
        }
        result.lines.push_back(text.substr(begin, cut - begin));
        begin = cut + 1;
    }
    if (result.lines.back().empty()) {
        result.lines.pop_back();
    } else {
        result.endsWithNewline = false;
    }
    return result;
}

// A line as compared: its bytes plus a line feed, except a last line without one.
std::vector<std::string> comparisonForms(const Lines& l) {
    std::vector<std::string> forms;
    forms.reserve(l.lines.size());
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        const bool last = i + 1 == l.lines.size();
        forms.push_back(l.lines[i] + (last && !l.endsWithNewline ? "" : "\n"));
    }
    return forms;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kCrSymbol = "\xE2\x90\x8D";

std::string keyOf(const std::string& line) {
    std::string key;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '\r') {
            ++i;
        } else if (line.compare(i, kBom.size(), kBom) == 0) {
            i += kBom.size();
        } else {
            key += line[i++];
        }
    }
    return key;
}

std::string visibleForm(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '\r') {
            out += kCrSymbol;
            ++i;
        } else if (line.compare(i, kBom.size(), kBom) == 0) {
            out += "[BOM]";
            i += kBom.size();
        } else {
            out += line[i++];
        }
    }
    return out;
}

std::string displayForm(const std::string& line) {
    if (!line.empty() && line.back() == '\r')
        return line.substr(0, line.size() - 1);
    return line;
}

struct Script {
    std::vector<bool> deleted;
    std::vector<bool> inserted;
};

// Myers' greedy O(ND) difference, giving exactly the edit script of the classic search that
// saves the V array of every D and walks back from the end, in memory linear in N + M + D.
//
// The walk back visits, for each D, the furthest point on one diagonal, and steps from diagonal
// k at D to the neighbour the forward search chose as its origin. So the script is the chain of
// origins from the end back to the start. It is found by halving: from the V array at a step
// `lo`, a forward search up to `hi` over only the diagonals that can still lead to the known
// diagonal at `hi`, carrying along which diagonal each point passed at the middle step, tells
// the diagonal of the path there; each half is then solved the same way. The searched diagonals
// shrink towards the known one, so each level of halving costs about half of the one before.
class GreedyScript {
  public:
    GreedyScript(const std::vector<int>& a, const std::vector<int>& b)
        : a_(a), b_(b), n_(static_cast<long>(a.size())),
          m_(static_cast<long>(b.size())), script_{std::vector<bool>(a.size(), false),
                                                   std::vector<bool>(b.size(), false)} {}

    Script run() {
        const long steps = differences();
        if (steps > 0) {
            // V at step 0: only diagonal 0, reached by the run of equal lines from the start.
            const long kEnd = n_ - m_;
            std::vector<long> v0(static_cast<std::size_t>(2 * steps + 1), 0);
            v0[static_cast<std::size_t>(0 - (kEnd - steps))] = slide(0, 0);
            solve(0, steps, kEnd, v0);
        }
        return std::move(script_);
    }

  private:
    long slide(long x, long k) const {
        long y = x - k;
        while (x < n_ && y < m_ &&
               a_[static_cast<std::size_t>(x)] == b_[static_cast<std::size_t>(y)]) {
            ++x;
            ++y;
        }
        return x;
    }

    // The diagonal of origin at step d: k + 1 (a step down) or k - 1 (a step right).
    static long origin(long d, long k, long below, long above) {
        return (k == -d || (k != d && below < above)) ? k + 1 : k - 1;
    }

    // The number of differences D, with one V array.
    long differences() const {
        const long max = n_ + m_;
        const long offset = max + 1;
        std::vector<long> v(static_cast<std::size_t>(2 * max + 3), 0);
        auto at = [&](long k) -> long& { return v[static_cast<std::size_t>(k + offset)]; };
        for (long d = 0; d <= max; ++d) {
            for (long k = -d; k <= d; k += 2) {
                const long from = origin(d, k, at(k - 1), at(k + 1));
                const long x = slide(from == k + 1 ? at(k + 1) : at(k - 1) + 1, k);
                at(k) = x;
                if (x >= n_ && x - k >= m_)
                    return d;
            }
        }
        return max;
    }

    // Marks the path's edges for the steps lo+1 .. hi, given that the path is on diagonal kHi at
    // step hi and the V values at step lo on the diagonals kHi - (hi - lo) .. kHi + (hi - lo).
    void solve(long lo, long hi, long kHi, const std::vector<long>& vLo) {
        const long width = hi - lo;
        const long base = kHi - width;
        if (width == 1) {
            const long k = kHi;
            auto v = [&](long diagonal) { return vLo[static_cast<std::size_t>(diagonal - base)]; };
            const long from =
                origin(hi, k, k - 1 >= base ? v(k - 1) : 0, k + 1 <= kHi + width ? v(k + 1) : 0);
            const long fromX = v(from);
            if (from == k + 1)
                script_.inserted[static_cast<std::size_t>(fromX - from)] = true;
            else
                script_.deleted[static_cast<std::size_t>(fromX)] = true;
            return;
        }
        const long mid = lo + width / 2;
        std::vector<long> v = vLo;
        std::vector<long> through(v.size(), 0);
        std::vector<long> vMid;
        auto at = [&](std::vector<long>& arr, long k) -> long& {
            return arr[static_cast<std::size_t>(k - base)];
        };
        for (long d = lo + 1; d <= hi; ++d) {
            const long reach = hi - d;
            long first = std::max(kHi - reach, -d);
            if ((first + d) % 2 != 0)
                ++first;
            const long last = std::min(kHi + reach, d);
            for (long k = first; k <= last; k += 2) {
                const long from = origin(d, k, k - 1 >= base ? at(v, k - 1) : 0,
                                         k + 1 <= kHi + width ? at(v, k + 1) : 0);
                at(v, k) = slide(from == k + 1 ? at(v, k + 1) : at(v, k - 1) + 1, k);
                at(through, k) = d == mid ? k : d > mid ? at(through, from) : 0;
            }
            if (d == mid)
                vMid.assign(v.begin() + (kHi - (hi - mid) - base),
                            v.begin() + (kHi + (hi - mid) - base) + 1);
        }
        const long kMid = at(through, kHi);
        std::vector<long> vLoHalf(vLo.begin() + (kMid - (mid - lo) - base),
                                  vLo.begin() + (kMid + (mid - lo) - base) + 1);
        v = {};
        through = {};
        solve(mid, hi, kHi, vMid);
        vMid = {};
        solve(lo, mid, kMid, vLoHalf);
    }

    const std::vector<int>& a_;
    const std::vector<int>& b_;
    long n_;
    long m_;
    Script script_;
};

// Lines as small numbers, equal exactly when their comparison forms are equal.
std::pair<std::vector<int>, std::vector<int>> numbered(const std::vector<std::string>& a,
                                                       const std::vector<std::string>& b) {
    std::unordered_map<std::string_view, int> numbers;
    auto number = [&](const std::vector<std::string>& lines) {
        std::vector<int> out;
        out.reserve(lines.size());
        for (const auto& line : lines)
            out.push_back(numbers.emplace(line, static_cast<int>(numbers.size())).first->second);
        return out;
    };
    auto first = number(a);
    auto second = number(b);
    return {std::move(first), std::move(second)};
}

Script myers(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const auto [x, y] = numbered(a, b);
    return GreedyScript(x, y).run();
}

DiffLine note() {
    return {DiffLine::Kind::note, kNoNewlineNote};
}

} // namespace

std::vector<DiffLine> lines(const std::optional<Bytes>& from, const Bytes& to, int context) {
    const Lines newLines = linesOf(to);
    std::vector<DiffLine> out;
    if (!from) {
        for (const auto& line : newLines.lines)
            out.push_back({DiffLine::Kind::added, displayForm(line)});
        if (!newLines.lines.empty() && !newLines.endsWithNewline)
            out.push_back(note());
        return out;
    }
    const Lines oldLines = linesOf(*from);
    const Script script = myers(comparisonForms(oldLines), comparisonForms(newLines));

    std::unordered_set<std::string> deletedKeys;
    std::unordered_set<std::string> insertedKeys;
    for (std::size_t i = 0; i < oldLines.lines.size(); ++i)
        if (script.deleted[i])
            deletedKeys.insert(keyOf(oldLines.lines[i]));
    for (std::size_t j = 0; j < newLines.lines.size(); ++j)
        if (script.inserted[j])
            insertedKeys.insert(keyOf(newLines.lines[j]));

    auto shown = [](const std::string& line, const std::unordered_set<std::string>& otherSide) {
        return otherSide.count(keyOf(line)) ? visibleForm(line) : displayForm(line);
    };

    std::vector<DiffLine> work;
    const std::size_t oldCount = oldLines.lines.size();
    const std::size_t newCount = newLines.lines.size();
    std::size_t i = 0;
    std::size_t j = 0;
    while (true) {
        while (i < oldCount && script.deleted[i]) {
            work.push_back({DiffLine::Kind::removed, shown(oldLines.lines[i], insertedKeys)});
            if (i + 1 == oldCount && !oldLines.endsWithNewline)
                work.push_back(note());
            ++i;
        }
        if (i >= oldCount && j >= newCount)
            break;
        if (j < newCount && script.inserted[j]) {
            work.push_back({DiffLine::Kind::added, shown(newLines.lines[j], deletedKeys)});
            if (j + 1 == newCount && !newLines.endsWithNewline)
                work.push_back(note());
            ++j;
            continue;
        }
        work.push_back({DiffLine::Kind::context, displayForm(newLines.lines[j])});
        ++i;
        ++j;
    }

    std::vector<bool> keep(work.size(), false);
    bool anyChange = false;
    const long last = static_cast<long>(work.size()) - 1;
    for (long c = 0; c <= last; ++c) {
        if (work[c].kind == DiffLine::Kind::context)
            continue;
        anyChange = true;
        const long lo = std::max(0L, c - context);
        const long hi = std::min(c + static_cast<long>(context), last);
        for (long p = lo; p <= hi; ++p)
            keep[p] = true;
    }
    if (!anyChange)
        return {};
    for (std::size_t p = 0; p < work.size(); ++p) {
        if (keep[p])
            out.push_back(work[p]);
        else if (p == 0 || keep[p - 1])
            out.push_back({DiffLine::Kind::gap, ""});
    }
    return out;
}

} // namespace orrindel::LineDiff
