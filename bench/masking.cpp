// Masking benchmarks, each measured side by side with its baseline in the same run:
//   1. the automaton and the literal matcher (hyperscan) on an in-memory buffer, against a plain
//      memchr scan and against the library scanning alone; how long the automaton takes to build
//      and the literals to compile;
//   2. linear time on adversarial input (the automaton kept deep on every byte);
//   3. masked runs as a user makes them: the built `kelto` reading 200 secrets from a test
//      keyring, `ORRINDEL_MASK=1 kelto bench-mask -- cat FILE` into a file and into a pipe,
//      against `cat FILE | cat > out`, for 10 MiB and for a large file (1 GiB unless given),
//      with hyperscan and without it; medians, with the processor time and context switches;
//   4. the delay of a prompt without a line feed;
//   5. memory held while the destination's reader has stopped;
//   6. lines with HTTP Basic credentials, whose tokens the masker decodes.
// Usage: bench_masking [megabytes of the large run, default 1024]
// [memory|prompt|engine|basic|throughput]
#include "BenchProcess.h"

#include "core/store/KeychainStore.h"
#include "core/tool/CaptureRun.h"
#include "core/tool/LiteralDatabase.h"
#include "core/tool/MaskForms.h"
#include "core/tool/MaskPatterns.h"
#include "core/tool/RunSignals.h"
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
#include <iterator>
#include <map>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace orrindel;
using namespace orrindel::bench;
using Steady = std::chrono::steady_clock;

namespace {

double seconds(Steady::time_point since) {
    return std::chrono::duration<double>(Steady::now() - since).count();
}

std::string randomText(std::mt19937& random, std::string_view alphabet, std::size_t size) {
    std::string text(size, ' ');
    for (auto& c : text)
        c = alphabet[random() % alphabet.size()];
    return text;
}

// 200 values of 20 to 60 bytes as projects hold them: API keys, hexadecimal tokens, base64 keys,
// passwords with punctuation and spaces, non-ASCII passphrases and database addresses with
// credentials, so that every encoded form differs from the raw value.
std::vector<ResolvedVariable> secrets(std::mt19937& random) {
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::vector<ResolvedVariable> variables;
    for (int k = 0; k < 200; ++k) {
        std::string value;
        switch (k % 6) {
        case 0:
            value = "sk_live_" + randomText(random, letters, 24 + random() % 28);
            break;
        case 1:
            value = randomText(random, "0123456789abcdef", 32 + random() % 2 * 8);
            break;
        case 2:
            value = randomText(random, letters + "+/", 28 + random() % 4 * 4) + "==";
            break;
        case 3:
            value =
                randomText(random, letters + "!#$%&*+-./:;<=>?@[]^_{}~ \"'", 20 + random() % 21);
            break;
        case 4:
            value = "gr\xc3\xbcn-" + randomText(random, letters, 8 + random() % 8) +
                    " \xc3\xa9t\xc3\xa9-" + randomText(random, letters, 8 + random() % 10);
            break;
        default:
            value = "postgres://app:" + randomText(random, letters, 12 + random() % 9) +
                    "@db.internal:5432/orders";
        }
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
    // A masked run hands the masker what one read brought, up to 64 KiB.
    double whole = maskBuffer(automaton, text, 65536).first;
    std::printf("  automaton masker (64 KiB slices) %6.3f s  %8.0f MiB/s  ratio %.1fx\n", whole,
                256 / whole, whole / scan);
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
                    large, 256 / large, large / scan, large / whole);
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

constexpr const char* benchProject = "bench-mask";

// The secrets in the project of the test keyring that the masked runs read; false when the keyring
// refused.
bool seedKeyring(const std::vector<ResolvedVariable>& variables,
                 const std::map<std::string, std::string>& environment) {
    try {
        auto store = KeychainStore::make(environment);
        store->createProject(benchProject);
        for (const auto& v : variables)
            store->addSecret(Secret{.project = benchProject, .name = v.name, .value = v.value});
        return true;
    } catch (const std::exception& error) {
        std::printf("throughput: the test keyring refused the secrets (%s)\n", error.what());
        return false;
    }
}

// One way to run: its words in the report, the pipeline, and the environment of its processes.
struct Variant {
    std::string label;
    std::vector<std::vector<std::string>> commands;
    std::vector<std::string> environment;
    // Whether the masking goal applies; a run without masking only shows what is left for it.
    bool masked = true;
};

void writeLogFile(const std::filesystem::path& path, std::size_t megabytes,
                  const std::vector<MaskPattern>& patterns, std::mt19937& random) {
    std::ofstream file(path, std::ios::binary);
    const std::size_t chunkMegabytes = std::min<std::size_t>(megabytes, 64);
    std::string chunk = logText(chunkMegabytes << 20, patterns, random);
    for (std::size_t written = 0; written < megabytes; written += chunkMegabytes)
        file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

std::string readWhole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The masked runs of one file size, rounds in turn so that all share the machine's state; the
// median of each against the goal.
void userRuns(std::size_t megabytes, int rounds, const std::vector<Variant>& masked,
              const std::vector<MaskPattern>& patterns, std::mt19937& random,
              const std::filesystem::path& folder) {
    auto input = folder / "log.txt";
    auto output = folder / "out.txt";
    auto errors = folder / "err.txt";
    writeLogFile(input, megabytes, patterns, random);
    const double mib = static_cast<double>(std::filesystem::file_size(input)) / (1 << 20);
    std::vector<Variant> variants = {
        {"cat FILE | cat > out", {{"cat", input}, {"cat"}}, masked.front().environment}};
    for (auto variant : masked) {
        for (auto& command : variant.commands)
            for (auto& word : command)
                if (word == "FILE")
                    word = input;
        variants.push_back(std::move(variant));
    }
    auto run = [&](const Variant& v) {
        return timedPipeline(v.commands, v.environment, output, errors);
    };
    for (const auto& v : variants)
        if (megabytes <= 64 || &v == &variants.front())
            run(v); // warm the caches
    // The masked output is what the masker in this process makes of the same text.
    std::string verdictOnOutput;
    if (megabytes <= 64) {
        run(variants[1]);
        StreamMasker masker(patterns);
        std::string expected = masker.mask(readWhole(input));
        masker.finish(expected);
        verdictOnOutput = readWhole(output) == expected ? ", output checked" : ", output DIFFERENT";
    }
    std::vector<std::vector<PipelineTime>> times(variants.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t k = 0; k < variants.size(); ++k)
            times[k].push_back(run(variants[k]));
    auto medianOf = [&](std::size_t k, auto field) {
        std::vector<double> values;
        for (const auto& t : times[k])
            values.push_back(t.*field);
        return median(std::move(values));
    };
    std::printf("masked runs of %.0f MiB of log text%s, median of %d rounds\n", mib,
                verdictOnOutput.c_str(), rounds);
    const double plain = medianOf(0, &PipelineTime::seconds);
    const double plainCpu = medianOf(0, &PipelineTime::processorSeconds);
    for (std::size_t k = 0; k < variants.size(); ++k) {
        double wall = medianOf(k, &PipelineTime::seconds);
        double cpu = medianOf(k, &PipelineTime::processorSeconds);
        std::printf("  %-46s %8.3f s %6.0f MiB/s  processor %.3f s (%.2fx), %.0f context switches",
                    variants[k].label.c_str(), wall, mib / wall, cpu, cpu / plainCpu,
                    medianOf(k, &PipelineTime::contextSwitches));
        if (wall < 0)
            std::printf("  FAILED\n");
        else if (k == 0)
            std::printf("\n");
        else if (!variants[k].masked)
            std::printf("  ratio %.2fx\n", wall / plain);
        else
            std::printf("  ratio %.2fx (goal at most 1.4x: %s)\n", wall / plain,
                        wall / plain <= 1.4 ? "met" : "NOT met");
    }
    std::filesystem::remove(input);
    std::filesystem::remove(output);
}

// Masked output is at most 1.4 times as slow as `cat FILE | cat > out`: the built executable with
// 200 secrets in the test keyring, output into a file and into a pipe, with hyperscan and, through
// a stand-in library that lacks its calls, without it.
void throughputBenchmark(const std::vector<ResolvedVariable>& variables,
                         const std::vector<MaskPattern>& patterns, std::size_t megabytes,
                         std::mt19937& random, const std::filesystem::path& folder) {
    std::string runtime = runtimeInMemory();
    std::map<std::string, std::string> session;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (auto eq = entry.find('='); eq != std::string::npos)
            session[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    session["ORRINDEL_NAMESPACE"] = "test";
    for (const char* agent : {"CLAUDECODE", "CODEX_CI", "CODEX_THREAD_ID", "LD_LIBRARY_PATH"})
        session.erase(agent);
    if (seedKeyring(variables, session)) {
        session["ORRINDEL_MASK"] = "1";
        std::vector<std::string> environment;
        for (const auto& [name, value] : session)
            environment.push_back(name + "=" + value);
        std::vector<std::string> withoutHyperscan = environment;
        withoutHyperscan.push_back("LD_LIBRARY_PATH=" HYPERSCAN_STAND_IN);
        const std::vector<std::string> kelto = {KELTO_EXECUTABLE, benchProject, "--", "cat",
                                                "FILE"};
        const std::vector<std::string> unmasked = {
            KELTO_EXECUTABLE, benchProject, "--no-mask", "--", "cat", "FILE"};
        std::vector<Variant> masked = {
            {"kelto (masked) cat FILE > out", {kelto}, environment},
            {"kelto (masked) cat FILE | cat > out", {kelto, {"cat"}}, environment}};
        if (Hyperscan::load()) {
            masked.push_back({"  the same without hyperscan, > out", {kelto}, withoutHyperscan});
            masked.push_back(
                {"  the same without hyperscan, | cat > out", {kelto, {"cat"}}, withoutHyperscan});
        } else {
            std::printf("throughput: hyperscan is not available here, the automaton masks\n");
        }
        masked.push_back(
            {"  unmasked: kelto --no-mask cat FILE > out", {unmasked}, environment, false});
        std::printf("throughput: 200 secrets (%zu patterns), goal: masked output at most 1.4x "
                    "cat | cat\n",
                    patterns.size());
        userRuns(10, 15, masked, patterns, random, folder);
        userRuns(megabytes, 3, masked, patterns, random, folder);
    }
    if (!runtime.empty())
        std::filesystem::remove_all(runtime);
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
    if (!insideTestSession())
        return runInsideTestSession(false, std::vector<std::string>(argv + 1, argv + argc));
    std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
    // Runs read signals from a signalfd: block them before any thread starts.
    sigset_t set = runSignals();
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
