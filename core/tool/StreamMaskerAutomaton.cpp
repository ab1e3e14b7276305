// The automaton of StreamMasker: building it from the patterns, stepping it, and the filter that
// lets the scan skip bytes that start no pattern.
#include "core/tool/StreamMasker.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace orrindel {

namespace {

std::string_view bytesOf(const MaskPattern& pattern) {
    return {reinterpret_cast<const char*>(pattern.bytes.data()), pattern.bytes.size()};
}

std::uint8_t byteOf(std::string_view text, std::int32_t at) {
    return static_cast<std::uint8_t>(text[static_cast<std::size_t>(at)]);
}

} // namespace

// The trie is built breadth first from the distinct byte strings in sorted order, straight into
// arrays of its final size: the states of one prefix are the strings of one range of that order,
// and its children split the range by their next byte. Failure states, dictionary links and dense
// rows follow each state as it is made, since everything they read is shallower.
std::shared_ptr<const StreamMasker::Automaton>
StreamMasker::Automaton::build(const std::vector<MaskPattern>& patterns, std::size_t denseBudget,
                               bool withLiterals) {
    auto result = std::make_shared<Automaton>();
    Automaton& a = *result;
    auto& names = a.outputNames;
    std::vector<LiteralCompilation::Literal> literals;
    // Output k is the k-th distinct byte string in the order of the patterns.
    std::vector<std::string_view> distinct;
    std::unordered_map<std::string_view, std::int32_t> outputOf;
    for (const auto& pattern : patterns) {
        std::string_view bytes = bytesOf(pattern);
        if (bytes.empty())
            continue;
        auto [found, added] = outputOf.emplace(bytes, static_cast<std::int32_t>(names.size()));
        if (added) {
            distinct.push_back(bytes);
            names.push_back(pattern.names);
            a.outputLength.push_back(static_cast<std::int32_t>(bytes.size()));
            a.longest = std::max(a.longest, static_cast<std::int32_t>(bytes.size()));
            if (withLiterals)
                literals.push_back({std::string(bytes), false});
        } else {
            auto& list = names[static_cast<std::size_t>(found->second)];
            for (const auto& name : pattern.names)
                if (std::find(list.begin(), list.end(), name) == list.end())
                    list.push_back(name);
        }
    }
    std::vector<std::int32_t> sorted(distinct.size());
    for (std::size_t k = 0; k < sorted.size(); ++k)
        sorted[k] = static_cast<std::int32_t>(k);
    std::sort(sorted.begin(), sorted.end(), [&](std::int32_t x, std::int32_t y) {
        return distinct[static_cast<std::size_t>(x)] < distinct[static_cast<std::size_t>(y)];
    });
    auto text = [&](std::int32_t k) {
        return distinct[static_cast<std::size_t>(sorted[static_cast<std::size_t>(k)])];
    };

    // One state per distinct prefix: a string adds the bytes it does not share with the one
    // before it.
    std::size_t n = 1;
    std::array<bool, 256> used{};
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        std::string_view current = text(static_cast<std::int32_t>(k));
        std::size_t shared = 0;
        if (k > 0) {
            std::string_view before = text(static_cast<std::int32_t>(k - 1));
            auto mismatch =
                std::mismatch(current.begin(), current.end(), before.begin(), before.end());
            shared = static_cast<std::size_t>(mismatch.first - current.begin());
        }
        n += current.size() - shared;
        for (char c : current)
            used[static_cast<std::uint8_t>(c)] = true;
    }
    a.classes = 1;
    for (int b = 0; b < 256; ++b)
        a.classOf[static_cast<std::size_t>(b)] =
            used[static_cast<std::size_t>(b)] ? a.classes++ : 0;
    const auto width = static_cast<std::size_t>(a.classes);
    const std::size_t rows = std::max<std::size_t>(1, std::min(denseBudget / width, n));
    a.denseCount = static_cast<std::int32_t>(rows);
    a.dense.assign(rows * width, 0);
    a.firstChild.assign(n, -1);
    a.sibling.assign(n, -1);
    a.label.assign(n, 0);
    a.fail.assign(n, 0);
    a.depthOf.assign(n, 0);
    a.output.assign(n, -1);
    a.dictLink.assign(n, -1);
    a.reports.assign(n, 0);

    // The sorted range of each state made but not yet expanded: at most two levels of states,
    // and no level has more states than there are strings.
    struct Range {
        std::int32_t from;
        std::int32_t to;
    };
    std::vector<Range> ranges(2 * sorted.size() + 2);
    auto rangeOf = [&](std::int32_t state) -> Range& {
        return ranges[static_cast<std::size_t>(state) % ranges.size()];
    };
    rangeOf(0) = {0, static_cast<std::int32_t>(sorted.size())};
    std::int32_t made = 1;
    for (std::int32_t s = 0; s < made; ++s) {
        const std::int32_t depth = a.depthOf[static_cast<std::size_t>(s)];
        Range range = rangeOf(s);
        // The shortest string of the range is the prefix itself when it ends here.
        if (range.from < range.to && static_cast<std::int32_t>(text(range.from).size()) == depth)
            ++range.from;
        std::int32_t previous = -1;
        for (std::int32_t k = range.from; k < range.to;) {
            const std::uint8_t b = byteOf(text(k), depth);
            std::int32_t end = k + 1;
            while (end < range.to && byteOf(text(end), depth) == b)
                ++end;
            const std::int32_t c = made++;
            const auto cell = static_cast<std::size_t>(c);
            rangeOf(c) = {k, end};
            a.label[cell] = b;
            a.depthOf[cell] = depth + 1;
            if (static_cast<std::int32_t>(text(k).size()) == depth + 1)
                a.output[cell] = sorted[static_cast<std::size_t>(k)];
            if (previous < 0)
                a.firstChild[static_cast<std::size_t>(s)] = c;
            else
                a.sibling[static_cast<std::size_t>(previous)] = c;
            previous = c;
            const std::int32_t f = s == 0 ? 0 : a.next(a.fail[static_cast<std::size_t>(s)], b);
            a.fail[cell] = f;
            const auto failCell = static_cast<std::size_t>(f);
            a.dictLink[cell] = a.output[failCell] >= 0 ? f : a.dictLink[failCell];
            a.reports[cell] = a.output[cell] >= 0 || a.dictLink[cell] >= 0;
            k = end;
        }
        if (s == 0)
            a.shallowCount = made;
        if (static_cast<std::size_t>(s) < rows) {
            std::int32_t* row = &a.dense[static_cast<std::size_t>(s) * width];
            if (s != 0)
                std::memcpy(
                    row,
                    &a.dense[static_cast<std::size_t>(a.fail[static_cast<std::size_t>(s)]) * width],
                    width * sizeof(std::int32_t));
            row[0] = 0;
            for (std::int32_t c = a.firstChild[static_cast<std::size_t>(s)]; c >= 0;
                 c = a.sibling[static_cast<std::size_t>(c)])
                row[static_cast<std::size_t>(a.classOf[a.label[static_cast<std::size_t>(c)]])] = c;
        }
    }
    a.buildSkipFilter(patterns);
    if (withLiterals && !names.empty()) {
        literals.push_back({std::string(basicHeader), true});
        a.literals = std::make_shared<LiteralCompilation>(std::move(literals));
    }
    return result;
}

std::int32_t StreamMasker::Automaton::advance(std::int32_t state, const std::uint8_t* p,
                                              std::size_t n) const {
    std::size_t i = 0;
    while (i < n) {
        if (window > 0) {
            auto depth = static_cast<std::size_t>(depthOf[static_cast<std::size_t>(state)]);
            if (depth < static_cast<std::size_t>(window) && i >= depth) {
                std::size_t candidate = nextCandidate(p, n, i - depth);
                if (candidate > i) {
                    state = 0;
                    i = candidate;
                    if (i >= n)
                        break;
                }
            }
        }
        state = next(state, p[i]);
        ++i;
    }
    return state;
}

std::uint32_t StreamMasker::Automaton::blockHash(const std::uint8_t* end) const {
    if (block == 2)
        return std::uint32_t{end[-1]} << 8 | end[0];
    std::uint32_t v = std::uint32_t{end[-2]} << 16 | std::uint32_t{end[-1]} << 8 | end[0];
    if (block == 4)
        v |= std::uint32_t{end[-3]} << 24;
    return (v * 2654435761u) >> (32 - shiftBits);
}

void StreamMasker::Automaton::buildSkipFilter(const std::vector<MaskPattern>& patterns) {
    std::size_t shortest = basicHeader.size();
    for (const auto& pattern : patterns)
        if (!pattern.bytes.empty())
            shortest = std::min(shortest, pattern.bytes.size());
    if (shortest < 3)
        return;
    window = static_cast<std::int32_t>(shortest);
    block = shortest < 6 ? 2 : shortest < 10 ? 3 : 4;
    shift.assign(std::size_t{1} << (block == 2 ? 16 : shiftBits),
                 static_cast<std::uint8_t>(window - block + 1));
    auto add = [&](const std::uint8_t* bytes) {
        for (std::int32_t j = block - 1; j < window; ++j) {
            auto& cell = shift[blockHash(bytes + j)];
            cell = std::min<std::uint8_t>(cell, static_cast<std::uint8_t>(window - 1 - j));
        }
    };
    for (const auto& pattern : patterns)
        if (!pattern.bytes.empty())
            add(pattern.bytes.data());
    // The header in every mix of upper and lower case. The blocks of all mixes of the header are
    // the mixes of each of its blocks: at most 16 a block, rather than every mix of the whole.
    for (std::int32_t j = block - 1; j < window; ++j) {
        const char* first = basicHeader.data() + (j - block + 1);
        for (std::uint32_t mix = 0; mix < (1u << block); ++mix) {
            std::array<std::uint8_t, 4> bytes{};
            for (std::int32_t k = 0; k < block; ++k) {
                char c = first[k];
                bool upper = (mix >> k & 1) && c >= 'a' && c <= 'z';
                bytes[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(upper ? c - 32 : c);
            }
            auto& cell = shift[blockHash(bytes.data() + (block - 1))];
            cell = std::min<std::uint8_t>(cell, static_cast<std::uint8_t>(window - 1 - j));
        }
    }
}

std::size_t StreamMasker::Automaton::nextCandidate(const std::uint8_t* p, std::size_t n,
                                                   std::size_t from) const {
    const auto w = static_cast<std::size_t>(window);
    std::size_t end = from + w - 1;
    while (end < n) {
        std::uint8_t by = shift[blockHash(p + end)];
        if (by == 0)
            return end + 1 - w;
        end += by;
    }
    return end + 1 - w;
}

} // namespace orrindel
