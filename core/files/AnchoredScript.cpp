#include "core/files/AnchoredScript.h"

#include "core/files/GreedyScript.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace orrindel {

namespace {

// What one stretch between anchors may spend on the exact search, for its lines and at least.
constexpr std::size_t kExactWorkPerLine = 32;
constexpr std::size_t kExactWork = 4096;

// The lines [a0, a1) of the old text and [b0, b1) of the new one, still to compare.
struct Stretch {
    std::size_t a0, a1, b0, b1;
    // The exact search may be tried (the whole texts were already too much for it).
    bool tryExact;
};

using Anchor = std::pair<std::size_t, std::size_t>;

// Of the pairs, in order of their first member, the longest chain whose second members increase
// too (patience sorting).
std::vector<Anchor> longestChain(const std::vector<Anchor>& pairs) {
    std::vector<std::size_t> tails; // per chain length, the pair that ends the best chain so far
    std::vector<std::size_t> before(pairs.size());
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        auto place = std::lower_bound(
            tails.begin(), tails.end(), pairs[p].second,
            [&](std::size_t tail, std::size_t second) { return pairs[tail].second < second; });
        before[p] = place == tails.begin() ? pairs.size() : *(place - 1);
        if (place == tails.end())
            tails.push_back(p);
        else
            *place = p;
    }
    std::vector<Anchor> chain;
    for (std::size_t p = tails.empty() ? pairs.size() : tails.back(); p != pairs.size();
         p = before[p])
        chain.push_back(pairs[p]);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

class AnchoredScript {
  public:
    AnchoredScript(LineNumbers a, LineNumbers b, std::size_t work)
        : a_(a), b_(b), work_(work), script_{std::vector<bool>(a.size(), false),
                                             std::vector<bool>(b.size(), false)} {}

    EditScript run() {
        // A list of stretches rather than recursion: anchors may nest deeply.
        pending_.push_back({0, a_.size(), 0, b_.size(), false});
        while (!pending_.empty()) {
            const Stretch stretch = pending_.back();
            pending_.pop_back();
            compare(stretch);
        }
        return std::move(script_);
    }

  private:
    bool spend(std::size_t work) {
        if (work > work_) {
            work_ = 0;
            return false;
        }
        work_ -= work;
        return true;
    }

    void replaceWhole(const Stretch& s) {
        std::fill(script_.deleted.begin() + static_cast<long>(s.a0),
                  script_.deleted.begin() + static_cast<long>(s.a1), true);
        std::fill(script_.inserted.begin() + static_cast<long>(s.b0),
                  script_.inserted.begin() + static_cast<long>(s.b1), true);
    }

    void compare(Stretch s) {
        while (s.a0 < s.a1 && s.b0 < s.b1 && a_[s.a0] == b_[s.b0]) {
            ++s.a0;
            ++s.b0;
        }
        while (s.a0 < s.a1 && s.b0 < s.b1 && a_[s.a1 - 1] == b_[s.b1 - 1]) {
            --s.a1;
            --s.b1;
        }
        if (s.a0 == s.a1 || s.b0 == s.b1 || !spend(s.a1 - s.a0 + s.b1 - s.b0))
            return replaceWhole(s);
        if (s.tryExact && exactly(s))
            return;
        const std::vector<Anchor> anchors = anchorsIn(s);
        if (anchors.empty())
            return replaceWhole(s);
        std::size_t a0 = s.a0, b0 = s.b0;
        for (const auto& [i, j] : anchors) {
            pending_.push_back({a0, i, b0, j, true});
            a0 = i + 1;
            b0 = j + 1;
        }
        pending_.push_back({a0, s.a1, b0, s.b1, true});
    }

    bool exactly(const Stretch& s) {
        const std::size_t limit =
            std::min(work_, kExactWork + kExactWorkPerLine * (s.a1 - s.a0 + s.b1 - s.b0));
        if (limit < kExactWork)
            return false;
        auto found =
            greedyScript(a_.subspan(s.a0, s.a1 - s.a0), b_.subspan(s.b0, s.b1 - s.b0), limit);
        spend(limit);
        if (!found)
            return false;
        std::copy(found->deleted.begin(), found->deleted.end(),
                  script_.deleted.begin() + static_cast<long>(s.a0));
        std::copy(found->inserted.begin(), found->inserted.end(),
                  script_.inserted.begin() + static_cast<long>(s.b0));
        return true;
    }

    // The lines found once in each side of the stretch, the longest chain of them in the same
    // order on both sides, as (old position, new position).
    std::vector<Anchor> anchorsIn(const Stretch& s) const {
        struct Seen {
            std::size_t inA = 0;
            std::size_t inB = 0;
            std::size_t atB = 0;
        };
        std::unordered_map<int, Seen> seen;
        seen.reserve(s.a1 - s.a0);
        for (std::size_t i = s.a0; i < s.a1; ++i)
            ++seen[a_[i]].inA;
        for (std::size_t j = s.b0; j < s.b1; ++j)
            if (auto found = seen.find(b_[j]); found != seen.end()) {
                ++found->second.inB;
                found->second.atB = j;
            }
        std::vector<Anchor> once;
        for (std::size_t i = s.a0; i < s.a1; ++i)
            if (const Seen& line = seen.at(a_[i]); line.inA == 1 && line.inB == 1)
                once.emplace_back(i, line.atB);
        return longestChain(once);
    }

    LineNumbers a_;
    LineNumbers b_;
    std::size_t work_;
    EditScript script_;
    std::vector<Stretch> pending_;
};

} // namespace

EditScript anchoredScript(LineNumbers a, LineNumbers b, std::size_t work) {
    return AnchoredScript(a, b, work).run();
}

} // namespace orrindel
