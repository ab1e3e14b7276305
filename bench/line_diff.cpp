// Line diff benchmark: the memory and time of the review diff for a file rewritten line by line
// (every line changed, the most differences a diff can have) and for a large file with a few
// changes, and how the rewrite's time grows with its lines. Each case runs in its own child
// process, and its peak memory is set against a baseline child that builds the same two texts
// and does not diff them, so the figure is what the diff itself needs.
// Usage: bench_line_diff [lines of the rewrite, default 50000]
#include "core/files/LineDiff.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace orrindel;

namespace {

struct Texts {
    Bytes from;
    Bytes to;
};

Texts rewrite(std::size_t lines) {
    std::string from, to;
    for (std::size_t i = 0; i < lines; ++i) {
        from += "export OLD_SETTING_" + std::to_string(i) + "=value\n";
        to += "export NEW_SETTING_" + std::to_string(i) + "=value\n";
    }
    return {toBytes(from), toBytes(to)};
}

Texts fewChanges(std::size_t lines) {
    std::string from, to;
    for (std::size_t i = 0; i < lines; ++i) {
        const std::string line = "export SETTING_" + std::to_string(i) + "=value\n";
        from += line;
        to += i % (lines / 10) == 5 ? "export CHANGED_" + std::to_string(i) + "=value\n" : line;
    }
    return {toBytes(from), toBytes(to)};
}

struct Measured {
    double seconds = 0;
    long peakKilobytes = 0;
    std::size_t rows = 0;
};

// Runs the work in a child and returns its time and peak resident memory.
template <typename Work> Measured inChild(Work work) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        std::exit(1);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const auto start = std::chrono::steady_clock::now();
        Measured m;
        m.rows = work();
        m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        m.peakKilobytes = usage.ru_maxrss;
        if (::write(pipeFds[1], &m, sizeof m) != static_cast<ssize_t>(sizeof m))
            ::_exit(1);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    Measured m;
    if (::read(pipeFds[0], &m, sizeof m) != static_cast<ssize_t>(sizeof m))
        std::fprintf(stderr, "the measuring child failed\n");
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return m;
}

// The goal for the rewrite's growth: work linear in the lines, with room for the machine's noise
// (work that grows with the square of the lines takes 64 times as long for 8 times the lines).
constexpr double growthGoal = 16;
constexpr int rounds = 3;

// Seconds of the diff of the case's texts, the median of a few runs.
double report(const char* name, std::size_t lines, Texts (*make)(std::size_t)) {
    std::vector<double> seconds;
    Measured baseline, diffed;
    for (int round = 0; round < rounds; ++round) {
        baseline = inChild([&] {
            const Texts texts = make(lines);
            return texts.from.size() + texts.to.size() > 0 ? std::size_t{0} : std::size_t{1};
        });
        diffed = inChild([&] {
            const Texts texts = make(lines);
            return LineDiff::lines(texts.from, texts.to, 2).size();
        });
        seconds.push_back(diffed.seconds - baseline.seconds);
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    const Texts texts = make(lines);
    const double inputMb = static_cast<double>(texts.from.size() + texts.to.size()) / 1e6;
    const double extraMb = static_cast<double>(diffed.peakKilobytes - baseline.peakKilobytes) / 1e3;
    std::printf("%-12s %6zu lines: %7.3f s, %zu rows, peak memory %.1f MB above the baseline "
                "(%.1f MB of text, ratio %.2f)\n",
                name, lines, median, diffed.rows, extraMb, inputMb, extraMb / inputMb);
    return median;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t lines = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50'000;
    std::printf("median of %d runs each\n", rounds);
    report("few changes", lines, fewChanges);
    const double small = report("rewrite", lines / 8, rewrite);
    const double large = report("rewrite", lines, rewrite);
    const double growth = large / small;
    std::printf("rewrite growth x8 lines: time x%.1f (goal at most x%.0f: %s)\n", growth,
                growthGoal, growth <= growthGoal ? "met" : "NOT met");
    return 0;
}
