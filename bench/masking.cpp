// Masking benchmarks, each measured side by side with its baseline in the same run:
//   1. the automaton and the literal matcher (hyperscan) on an in-memory buffer, against a plain
//      memchr scan and against the library scanning alone; how long the automaton takes to build
//      and the literals to compile;
//   2. linear time on adversarial input (the automaton kept deep on every byte);
//   3. masked throughput of `kelto` (in process, over an in-memory store with 200 secrets in
//      every form) running `cat FILE` against `cat FILE | cat > out`, on files in memory, median
//      of three rounds, with the processor time and context switches of each;
//   4. the delay of a prompt without a line feed;
//   5. memory held while the destination's reader has stopped;
//   6. lines with HTTP Basic credentials, whose tokens the masker decodes.
// Usage: bench_masking [megabytes of log text, default 1024]
// [memory|prompt|engine|basic|throughput]
#include "core/store/InMemoryStore.h"
#include "core/tool/CaptureRun.h"
#include "core/tool/Kelto.h"
#include "core/tool/LiteralDatabase.h"
#include "core/tool/MaskForms.h"
#include "core/tool/MaskPatterns.h"
#include "core/tool/SignalCapture.h"
#include "core/tool/StreamMasker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace orrindel;
using Steady = std::chrono::steady_clock;

namespace {

double seconds(Steady::time_point since) {
    return std::chrono::duration<double>(Steady::now() - since).count();
}

std::vector<ResolvedVariable> secrets(std::mt19937& random) {
    std::vector<ResolvedVariable> variables;
    const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_/+";
    for (int k = 0; k < 200; ++k) {
        std::string value(16 + random() % 32, ' ');
        for (auto& c : value)
            c = alphabet[random() % alphabet.size()];
        ResolvedVariable v;
        v.name = "SECRET_" + std::to_string(k);
        v.value = toBytes(value);
        variables.push_back(std::move(v));
    }
    return variables;
}

// Log-like lines with, now and then, one of the secrets in one of its forms.
std::string logText(std::size_t bytes, const std::vector<MaskPattern>& patterns,
                    std::mt19937& random) {
    const char* levels[] = {"INFO", "DEBUG", "WARN", "ERROR"};
    const char* paths[] = {"/api/v1/users", "/api/v1/orders/42", "/healthz", "/static/app.js",
                           "/auth/callback?state=xyz"};
    const char* users[] = {"alice", "bob", "carol", "dave", "eve"};
    std::string text;
    text.reserve(bytes + 512);
    char line[512];
    std::uint64_t n = 0;
    while (text.size() < bytes) {
        int len = std::snprintf(line, sizeof line,
                                "2026-12-14T05:%02d:%02d.%03dZ %s request id=%08x path=%s "
                                "status=%d duration=%dms user=%s",
                                static_cast<int>(n / 60000 % 60), static_cast<int>(n / 1000 % 60),
                                static_cast<int>(n % 1000), levels[random() % 4],
                                static_cast<unsigned>(random()), paths[random() % 5],
                                200 + static_cast<int>(random() % 4) * 100,
                                static_cast<int>(random() % 900), users[random() % 5]);
        text.append(line, static_cast<std::size_t>(len));
        if (n % 5000 == 0) {
            const auto& p = patterns[random() % patterns.size()];
            text += " token=";
            text.append(p.bytes.begin(), p.bytes.end());
        }
        text += '\n';
        ++n;
    }
    return text;
}

std::size_t memchrScan(const std::string& text) {
    std::size_t lines = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (
        (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))))) {
        ++lines;
        ++p;
    }
    return lines;
}

std::pair<double, std::size_t> maskBuffer(std::shared_ptr<const StreamMasker::Automaton> automaton,
                                          const std::string& text, std::size_t slice = 4096) {
    StreamMasker masker(std::move(automaton));
    std::string out;
    out.reserve(65536 * 2);
    std::size_t produced = 0;
    auto start = Steady::now();
    for (std::size_t at = 0; at < text.size(); at += slice) {
        out.clear();
        masker.mask(std::string_view(text).substr(at, slice), out);
        produced += out.size();
    }
    out.clear();
    masker.finish(out);
    produced += out.size();
    return {seconds(start), produced};
}

// The literal database alone, streaming the text in 4 KiB slices.
double literalScan(const std::string& text, std::shared_ptr<const LiteralDatabase> database) {
    auto stream = LiteralDatabase::Stream::open(std::move(database));
    std::vector<LiteralDatabase::Match> matches;
    auto start = Steady::now();
    for (std::size_t at = 0; at < text.size(); at += 4096) {
        matches.clear();
        stream->scan(std::string_view(text).substr(at, 4096), matches);
    }
    return seconds(start);
}

void engineBenchmarks(const std::vector<MaskPattern>& patterns, std::mt19937& random) {
    std::string text = logText(256u << 20, patterns, random);
    auto start = Steady::now();
    std::size_t lines = memchrScan(text);
    double scan = seconds(start);
    start = Steady::now();
    auto automaton =
        StreamMasker::Automaton::build(patterns, StreamMasker::defaultDenseBudget, false);
    double built = seconds(start);
    auto [masked, produced] = maskBuffer(automaton, text);
    std::printf("engine: %zu patterns, 256 MiB log text (%zu lines)\n", patterns.size(), lines);
    std::printf("  memchr scan                     %7.3f s  %8.0f MiB/s\n", scan, 256 / scan);
    std::printf("  automaton built in %.1f ms (%zu states, %d in the dense table)\n", built * 1000,
                automaton->stateCount(), automaton->denseCount);
    std::printf("  automaton masker (4 KiB slices) %7.3f s  %8.0f MiB/s  ratio %.1fx  (%zu bytes "
                "out)\n",
                masked, 256 / masked, masked / scan, produced);
    auto withLiterals = StreamMasker::Automaton::build(patterns, StreamMasker::defaultDenseBudget);
    start = Steady::now();
    auto database = withLiterals->literals->wait();
    double compiled = seconds(start);
    if (!database) {
        std::printf("  literal masker: hyperscan is not available\n");
    } else {
        double alone = literalScan(text, database);
        auto [fast, fastProduced] = maskBuffer(withLiterals, text);
        std::printf("  hyperscan stream scan alone     %7.3f s  %8.0f MiB/s  ratio %.1fx\n", alone,
                    256 / alone, alone / scan);
        std::printf("  literal masker (4 KiB slices)   %7.3f s  %8.0f MiB/s  ratio %.1fx, %.2fx "
                    "the automaton (%zu bytes out%s)\n",
                    fast, 256 / fast, fast / scan, fast / masked, fastProduced,
                    fastProduced == produced ? ", the same" : ", DIFFERENT");
        auto large = maskBuffer(withLiterals, text, 65536).first;
        std::printf("  literal masker (64 KiB slices)  %7.3f s  %8.0f MiB/s  ratio %.1fx, %.2fx "
                    "the automaton\n",
                    large, 256 / large, large / scan, large / masked);
        std::printf("  compiling the literals (first time in this process) %.0f ms\n",
                    compiled * 1000);
    }

    // Adversarial: a pattern of 4,000 'a' then 'b' keeps the automaton deep on every byte.
    std::vector<MaskPattern> deep = {MaskPattern{toBytes(std::string(4000, 'a') + "b"), {"A"}},
                                     MaskPattern{toBytes("aaab"), {"B"}}};
    double perByte[2];
    for (int k = 0; k < 2; ++k) {
        std::string input((64u << 20) << k, 'a');
        perByte[k] =
            maskBuffer(StreamMasker::Automaton::build(deep, StreamMasker::defaultDenseBudget),
                       input)
                .first /
            static_cast<double>(input.size());
    }
    std::printf("  adversarial 64 MiB / 128 MiB of 'a': %.2f / %.2f ns per byte (ratio %.2f, "
                "1.00 is linear)\n",
                perByte[0] * 1e9, perByte[1] * 1e9, perByte[1] / perByte[0]);
}

// Request headers with HTTP Basic credentials on every line, one in two holding a secret: the
// masker decodes each token. The baseline is the same text with the scheme's name changed, so
// that nothing is decoded; the ratio is what the decoding costs. Medians of five rounds.
void basicAuthBenchmark(const std::vector<MaskPattern>& patterns, std::mt19937& random) {
    const std::size_t bytes = 64u << 20;
    std::string text;
    text.reserve(bytes + 512);
    for (std::uint64_t n = 0; text.size() < bytes; ++n) {
        std::string credentials = "user" + std::to_string(random() % 1000) + ":";
        if (n % 2 == 0) {
            const auto& p = patterns[random() % patterns.size()];
            credentials.append(p.bytes.begin(), p.bytes.end());
        } else {
            credentials += "not-a-secret-" + std::to_string(random());
        }
        text += "GET /api/v1/orders HTTP/1.1 Authorization: Basic " +
                maskforms::base64(credentials) + "\n";
    }
    std::string plain = text;
    for (auto at = plain.find("Basic "); at != std::string::npos; at = plain.find("Basic ", at))
        plain[at + 1] = 'x';
    auto automaton = StreamMasker::Automaton::build(patterns, StreamMasker::defaultDenseBudget);
    auto median = [&](const std::string& input, std::size_t& produced) {
        std::vector<double> rounds;
        for (int k = 0; k < 5; ++k) {
            auto [time, out] = maskBuffer(automaton, input);
            rounds.push_back(time);
            produced = out;
        }
        std::sort(rounds.begin(), rounds.end());
        return rounds[2];
    };
    std::size_t basicOut = 0, plainOut = 0;
    double basic = median(text, basicOut);
    double baseline = median(plain, plainOut);
    std::printf("basic credentials: 64 MiB, one Basic token a line\n");
    std::printf("  masker, nothing to decode       %7.3f s  %8.0f MiB/s  (%zu bytes out)\n",
                baseline, 64 / baseline, plainOut);
    std::printf("  masker, every token decoded     %7.3f s  %8.0f MiB/s  ratio %.2fx  (%zu bytes "
                "out)\n",
                basic, 64 / basic, basic / baseline, basicOut);
}

// Context switches of this process and of its waited-for children.
long contextSwitches() {
    long total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += usage.ru_nvcsw + usage.ru_nivcsw;
    }
    return total;
}

// Processor time of this process and of its waited-for children, in seconds.
double cpuSeconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Processor time of the calling thread, in seconds: the capture loop's share of a masked run.
double threadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int runShell(const std::string& script) {
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

void throughputBenchmark(const std::vector<ResolvedVariable>& variables,
                         const std::vector<MaskPattern>& patterns, std::size_t megabytes,
                         std::mt19937& random, const std::filesystem::path& folder) {
    auto input = folder / "log.txt";
    auto output = folder / "out.txt";
    {
        std::ofstream file(input, std::ios::binary);
        std::string chunk = logText(64u << 20, patterns, random);
        for (std::size_t written = 0; written < megabytes; written += 64)
            file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    auto size = std::filesystem::file_size(input);
    runShell("cat '" + input.string() + "' > /dev/null");

    InMemoryStore store;
    store.createProject("bench");
    for (const auto& v : variables)
        store.addSecret(Secret{.project = "bench", .name = v.name, .value = v.value});
    Environment environment{{"PATH", "/usr/bin:/bin"}, {"ORRINDEL_MASK", "1"}};
    Kelto kelto(
        store, environment, FileMaterializer((folder / "runs").string()), [](std::string_view) {},
        [](std::string_view) {});
    // Rounds in turn, so that both share the machine's state; the median of each.
    std::vector<double> plainTimes, maskedTimes, plainCpu, maskedCpu, plainSwitches, maskedSwitches,
        loopCpu;
    int status = 0;
    for (int round = 0; round < 3; ++round) {
        double cpu = cpuSeconds();
        long switches = contextSwitches();
        auto start = Steady::now();
        runShell("cat '" + input.string() + "' | cat > '" + output.string() + "'");
        plainTimes.push_back(seconds(start));
        plainCpu.push_back(cpuSeconds() - cpu);
        plainSwitches.push_back(static_cast<double>(contextSwitches() - switches));
        int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int err =
            open((folder / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        kelto.outputFDs = {out, err};
        cpu = cpuSeconds();
        switches = contextSwitches();
        double loop = threadCpuSeconds();
        start = Steady::now();
        status = kelto.run({"bench", "cat", input.string()});
        maskedTimes.push_back(seconds(start));
        loopCpu.push_back(threadCpuSeconds() - loop);
        maskedCpu.push_back(cpuSeconds() - cpu);
        maskedSwitches.push_back(static_cast<double>(contextSwitches() - switches));
        close(out);
        close(err);
    }
    std::sort(plainTimes.begin(), plainTimes.end());
    std::sort(maskedTimes.begin(), maskedTimes.end());
    std::sort(plainCpu.begin(), plainCpu.end());
    std::sort(maskedCpu.begin(), maskedCpu.end());
    std::sort(plainSwitches.begin(), plainSwitches.end());
    std::sort(maskedSwitches.begin(), maskedSwitches.end());
    std::sort(loopCpu.begin(), loopCpu.end());
    double plain = plainTimes[1];
    double masked = maskedTimes[1];
    auto maskedSize = std::filesystem::file_size(output);
    double mib = static_cast<double>(size) / (1 << 20);
    std::printf("throughput: %.0f MiB of log text, 200 secrets (%zu patterns), status %d, median "
                "of 3 rounds\n",
                mib, patterns.size(), status);
    std::printf(
        "  cat FILE | cat > out          %7.3f s  %8.0f MiB/s  (processor time %.3f s, %.0f "
        "context switches)\n",
        plain, mib / plain, plainCpu[1], plainSwitches[1]);
    std::printf(
        "  kelto (masked) cat FILE > out %7.3f s  %8.0f MiB/s  ratio %.2fx (target <= "
        "1.3x), %llu bytes out  (processor time %.3f s, ratio %.2fx, %.0f context switches; "
        "the capture loop's thread %.3f s)\n",
        masked, mib / masked, masked / plain, static_cast<unsigned long long>(maskedSize),
        maskedCpu[1], maskedCpu[1] / plainCpu[1], maskedSwitches[1], loopCpu[1]);
    std::filesystem::remove(input);
    std::filesystem::remove(output);
}

CapturePlan benchPlan(const std::vector<MaskPattern>& patterns, int out, int err) {
    auto shared = std::make_shared<const std::vector<MaskPattern>>(patterns);
    CapturePlan plan;
    plan.stdoutGate = [shared] {
        return makeGate(OutputGate::Role::standardOutput, shared, false);
    };
    plan.stdoutFD = out;
    plan.stderrFD = err;
    return plan;
}

long statusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
    return 0;
}

void promptLatency(const std::vector<MaskPattern>& patterns, const std::filesystem::path& folder) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    auto stamp = folder / "stamp";
    int err = open((folder / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    CapturePlan plan = benchPlan(patterns, ends[1], err);
    double arrived = 0;
    std::thread reader([&] {
        char buffer[256];
        if (read(ends[0], buffer, sizeof buffer) > 0) {
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            arrived = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
        }
        while (read(ends[0], buffer, sizeof buffer) > 0) {
        }
    });
    {
        std::lock_guard lock(runLock());
        SignalCapture signals;
        std::string script = "date +%s.%N > '" + stamp.string() + "'; printf 'prompt> '; sleep 1";
        CaptureRun::run("/bin/sh", {"sh", "-c", script}, {{"PATH", "/usr/bin:/bin"}}, signals,
                        plan);
        signals.restore();
    }
    close(ends[1]);
    reader.join();
    close(ends[0]);
    close(err);
    std::ifstream in(stamp);
    double written = 0;
    in >> written;
    std::printf("prompt without line feed: written to the destination %.0f ms after the child "
                "printed it (the gate decides after 200 ms of quiet)\n",
                (arrived - written) * 1000);
}

// Peak resident memory of this process after the child wrote `megabytes` while the
// destination's reader stopped for two seconds.
long peakAfterStoppedReader(const std::vector<MaskPattern>& patterns,
                            const std::filesystem::path& folder, int megabytes) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return 0;
    int err = open((folder / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    CapturePlan plan = benchPlan(patterns, ends[1], err);
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        char buffer[65536];
        while (read(ends[0], buffer, sizeof buffer) > 0) {
        }
    });
    {
        std::lock_guard lock(runLock());
        SignalCapture signals;
        std::string script =
            "head -c " + std::to_string(megabytes << 20) + " /dev/zero | tr '\\0' x";
        CaptureRun::run("/bin/sh", {"sh", "-c", script}, {{"PATH", "/usr/bin:/bin"}}, signals,
                        plan);
        signals.restore();
    }
    close(ends[1]);
    reader.join();
    close(ends[0]);
    close(err);
    return statusKiB("VmHWM:");
}

void boundedMemory(const std::vector<MaskPattern>& patterns, const std::filesystem::path& folder) {
    long before = statusKiB("VmHWM:");
    long small = peakAfterStoppedReader(patterns, folder, 50);
    long large = peakAfterStoppedReader(patterns, folder, 400);
    std::printf("stopped reader (2 s): peak resident memory %.1f MiB above the start after 50 MiB "
                "of output, %.1f MiB after 400 MiB (the automaton of %zu patterns included; "
                "reading pauses at 4 MiB held)\n",
                static_cast<double>(small - before) / 1024,
                static_cast<double>(large - before) / 1024, patterns.size());
}

} // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
    // Runs read signals from a signalfd: block them before any thread starts.
    sigset_t set;
    sigemptyset(&set);
    for (int signal : SignalCapture::watched)
        sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    std::mt19937 random(2026);
    auto variables = secrets(random);
    auto patterns = MaskPatterns::build(variables).patterns;
    // Files in memory where the system has room for them, so that both sides of the pipe
    // comparison measure the processor rather than a disk shared with other work.
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/orrindel-bench-XXXXXX"
                                                        : "/tmp/orrindel-bench-XXXXXX";
    std::filesystem::path folder = mkdtemp(pattern.data());

    // Memory first, while the heap is still small.
    std::string only = argc > 2 ? argv[2] : "";
    if (only.empty() || only == "memory")
        boundedMemory(patterns, folder);
    if (only.empty() || only == "prompt")
        promptLatency(patterns, folder);
    if (only.empty() || only == "engine")
        engineBenchmarks(patterns, random);
    if (only.empty() || only == "basic")
        basicAuthBenchmark(patterns, random);
    if (only.empty() || only == "throughput")
        throughputBenchmark(variables, patterns, megabytes, random, folder);
    std::filesystem::remove_all(folder);
    return 0;
}
