#include "core/files/GreedyScript.h"

#include <algorithm>

namespace orrindel {

namespace {

// The walk back visits, for each D, the furthest point on one diagonal, and steps from diagonal
// k at D to the neighbour the forward search chose as its origin. So the script is the chain of
// origins from the end back to the start. It is found by halving: from the V array at a step
// `lo`, a forward search up to `hi` over only the diagonals that can still lead to the known
// diagonal at `hi`, carrying along which diagonal each point passed at the middle step, tells
// the diagonal of the path there; each half is then solved the same way. The searched diagonals
// shrink towards the known one, so each level of halving costs about half of the one before.
class GreedyScript {
  public:
    GreedyScript(LineNumbers a, LineNumbers b)
        : a_(a), b_(b), n_(static_cast<long>(a.size())),
          m_(static_cast<long>(b.size())), script_{std::vector<bool>(a.size(), false),
                                                   std::vector<bool>(b.size(), false)} {}

    std::optional<EditScript> run(std::size_t workLimit) {
        const auto steps = differences(workLimit);
        if (!steps)
            return std::nullopt;
        if (*steps > 0) {
            // V at step 0: only diagonal 0, reached by the run of equal lines from the start.
            const long kEnd = n_ - m_;
            std::vector<long> v0(static_cast<std::size_t>(2 * *steps + 1), 0);
            v0[static_cast<std::size_t>(0 - (kEnd - *steps))] = slide(0, 0);
            solve(0, *steps, kEnd, v0);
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

    // The number of differences D, with one V array; nothing past the work limit.
    std::optional<long> differences(std::size_t workLimit) const {
        const long max = n_ + m_;
        const long offset = max + 1;
        std::vector<long> v(static_cast<std::size_t>(2 * max + 3), 0);
        auto at = [&](long k) -> long& { return v[static_cast<std::size_t>(k + offset)]; };
        std::size_t work = 0;
        for (long d = 0; d <= max; ++d) {
            for (long k = -d; k <= d; k += 2) {
                const long from = origin(d, k, at(k - 1), at(k + 1));
                const long start = from == k + 1 ? at(k + 1) : at(k - 1) + 1;
                const long x = slide(start, k);
                at(k) = x;
                if (x >= n_ && x - k >= m_)
                    return d;
                work += 1 + static_cast<std::size_t>(x - start);
            }
            if (work > workLimit)
                return std::nullopt;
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

    LineNumbers a_;
    LineNumbers b_;
    long n_;
    long m_;
    EditScript script_;
};

} // namespace

std::optional<EditScript> greedyScript(LineNumbers a, LineNumbers b, std::size_t workLimit) {
    return GreedyScript(a, b).run(workLimit);
}

} // namespace orrindel
