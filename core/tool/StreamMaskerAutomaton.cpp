// The automaton of StreamMasker: building it from the patterns, stepping it, and the filter that
// lets the scan skip bytes that start no pattern.
#include "core/tool/StreamMasker.h"

#include <algorithm>
#include <cstring>

namespace orrindel {

std::shared_ptr<const StreamMasker::Automaton>
StreamMasker::Automaton::build(const std::vector<MaskPattern>& patterns, std::size_t denseBudget,
                               bool withLiterals) {
    // Trie with child lists, new children at the front.
    std::vector<std::int32_t> child{-1}, next{-1}, depth{0}, out{-1}, parent{-1};
    std::vector<std::uint8_t> lab{0};
    auto result = std::make_shared<Automaton>();
    auto& names = result->outputNames;
    std::vector<LiteralCompilation::Literal> literals;
    for (const auto& pattern : patterns) {
        if (pattern.bytes.empty())
            continue;
        std::int32_t s = 0;
        for (std::uint8_t b : pattern.bytes) {
            std::int32_t c = child[s];
            while (c >= 0 && lab[c] != b)
                c = next[c];
            if (c < 0) {
                c = static_cast<std::int32_t>(lab.size());
                child.push_back(-1);
                next.push_back(child[s]);
                depth.push_back(depth[s] + 1);
                out.push_back(-1);
                parent.push_back(s);
                lab.push_back(b);
                child[s] = c;
            }
            s = c;
        }
        if (out[s] < 0) {
            out[s] = static_cast<std::int32_t>(names.size());
            names.push_back(pattern.names);
            result->outputLength.push_back(depth[s]);
            result->longest = std::max(result->longest, depth[s]);
            if (withLiterals)
                literals.push_back({toString(pattern.bytes), false});
        } else {
            auto& list = names[static_cast<std::size_t>(out[s])];
            for (const auto& name : pattern.names)
                if (std::find(list.begin(), list.end(), name) == list.end())
                    list.push_back(name);
        }
    }

    // Breadth-first numbering.
    std::size_t n = lab.size();
    std::vector<std::int32_t> order;
    order.reserve(n);
    std::vector<std::int32_t> number(n);
    order.push_back(0);
    for (std::size_t k = 0; k < order.size(); ++k)
        for (std::int32_t c = child[order[k]]; c >= 0; c = next[c])
            order.push_back(c);
    for (std::size_t k = 0; k < n; ++k)
        number[order[k]] = static_cast<std::int32_t>(k);

    Automaton& a = *result;
    a.firstChild.assign(n, -1);
    a.sibling.assign(n, -1);
    a.label.assign(n, 0);
    a.fail.assign(n, 0);
    a.depthOf.assign(n, 0);
    a.output.assign(n, -1);
    a.dictLink.assign(n, -1);
    a.reports.assign(n, 0);
    std::vector<std::int32_t> parentOf(n, -1);
    for (std::size_t k = 0; k < n; ++k) {
        std::int32_t old = order[k];
        a.firstChild[k] = child[old] < 0 ? -1 : number[child[old]];
        a.sibling[k] = next[old] < 0 ? -1 : number[next[old]];
        a.label[k] = lab[old];
        a.depthOf[k] = depth[old];
        a.output[k] = out[old];
        parentOf[k] = parent[old] < 0 ? -1 : number[parent[old]];
        if (depth[old] <= 1)
            a.shallowCount = static_cast<std::int32_t>(k + 1);
    }
    auto childOf = [&](std::int32_t s, std::uint8_t b) {
        for (std::int32_t c = a.firstChild[s]; c >= 0; c = a.sibling[c])
            if (a.label[c] == b)
                return c;
        return -1;
    };
    for (std::size_t k = 1; k < n; ++k) {
        std::int32_t p = parentOf[k];
        if (p == 0) {
            a.fail[k] = 0;
        } else {
            std::int32_t t = a.fail[p];
            while (true) {
                std::int32_t c = childOf(t, a.label[k]);
                if (c >= 0) {
                    a.fail[k] = c;
                    break;
                }
                if (t == 0) {
                    a.fail[k] = 0;
                    break;
                }
                t = a.fail[t];
            }
        }
        std::int32_t f = a.fail[k];
        a.dictLink[k] = a.output[f] >= 0 ? f : a.dictLink[f];
    }
    for (std::size_t k = 0; k < n; ++k)
        a.reports[k] = a.output[k] >= 0 || a.dictLink[k] >= 0;

    std::array<bool, 256> used{};
    for (std::size_t k = 1; k < n; ++k)
        used[a.label[k]] = true;
    a.classes = 1;
    for (int b = 0; b < 256; ++b)
        a.classOf[b] = used[b] ? a.classes++ : 0;
    std::size_t rows =
        std::max<std::size_t>(1, std::min(denseBudget / static_cast<std::size_t>(a.classes), n));
    a.denseCount = static_cast<std::int32_t>(rows);
    std::size_t width = static_cast<std::size_t>(a.classes);
    a.dense.assign(rows * width, 0);
    for (std::size_t s = 0; s < rows; ++s) {
        std::int32_t* row = &a.dense[s * width];
        if (s != 0)
            std::memcpy(row, &a.dense[static_cast<std::size_t>(a.fail[s]) * width],
                        width * sizeof(std::int32_t));
        row[0] = 0;
        for (std::int32_t c = a.firstChild[s]; c >= 0; c = a.sibling[c])
            row[a.classOf[a.label[c]]] = c;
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
    // The header in every mix of upper and lower case.
    std::string prefix(basicHeader.substr(0, static_cast<std::size_t>(window)));
    std::vector<std::size_t> letters;
    for (std::size_t k = 0; k < prefix.size(); ++k)
        if (prefix[k] >= 'a' && prefix[k] <= 'z')
            letters.push_back(k);
    for (std::uint32_t mask = 0; mask < (1u << letters.size()); ++mask) {
        std::string variant = prefix;
        for (std::size_t k = 0; k < letters.size(); ++k)
            if (mask >> k & 1)
                variant[letters[k]] = static_cast<char>(variant[letters[k]] - 32);
        add(reinterpret_cast<const std::uint8_t*>(variant.data()));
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
