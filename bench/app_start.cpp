// The application's start to its first painted main window, with 1,000 secrets in 50 projects in
// the keyring, against an empty Qt Widgets window's start in the same run. Then the same programs
// and KeePassXC opening a database of 1,000 entries in 50 groups on an X display, each timed from
// outside to its first mapped window (and KeePassXC to its unlocked database's title).
#include "BenchProcess.h"
#include "bench/app/KeePassXCBaseline.h"
#include "bench/app/WindowShown.h"

#include "core/store/KeychainStore.h"
#include "core/tool/Environment.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <string>
#include <vector>

namespace {

using namespace orrindel;
using namespace orrindel::bench;

constexpr int projects = 50;
constexpr int secretsPerProject = 20;
constexpr int rounds = 15;
constexpr int displayRounds = 7;

// Fills the test namespace once; the session's keyring is thrown away afterwards.
void seed(const Environment& environment) {
    auto store = KeychainStore::make(environment);
    auto existing = store->listProjects();
    for (int p = 0; p < projects; ++p) {
        std::string project = "project-" + std::to_string(p);
        if (std::find(existing.begin(), existing.end(), project) != existing.end())
            continue;
        store->createProject(project);
        for (int s = 0; s < secretsPerProject; ++s) {
            Secret secret{.project = project,
                          .name = "SECRET_" + std::to_string(s),
                          .value = toBytes("value-" + std::to_string(p * 1000 + s))};
            store->addSecret(secret);
        }
    }
}

// Milliseconds from the start of `program` to its "painted" line; nothing when it never came.
std::optional<double> toFirstPaint(const std::string& program, char** environment) {
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string name = program.substr(program.rfind('/') + 1);
    char* argv[] = {name.data(), nullptr};
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environment);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::optional<double> elapsed;
    if (spawned == 0) {
        pollfd p{out[0], POLLIN, 0};
        char buffer[16];
        if (poll(&p, 1, 60'000) == 1 && read(out[0], buffer, sizeof buffer) > 0)
            elapsed =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
        int status = 0;
        if (!elapsed)
            kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(out[0]);
    return elapsed;
}

// The application and an empty window against KeePassXC, each started on the X display; false
// when one of them never showed its window.
bool compareOnDisplay() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    auto keePassXC = keePassXCRun(runtime ? runtime : "/tmp", projects, secretsPerProject);
    if (!keePassXC) {
        std::printf("KeePassXC baseline left out (see above)\n");
        return true;
    }
    unsetenv("QT_QPA_PLATFORM");
    const std::vector<WindowRun> runs = {
        {.arguments = {APP_FIRST_PAINT}}, {.arguments = {EMPTY_WINDOW}}, *keePassXC};
    std::vector<std::vector<double>> mapped(runs.size());
    std::vector<double> opened;
    for (const auto& run : runs)
        timeWindowShown(run); // warm the caches
    for (int r = 0; r < displayRounds; ++r)
        for (std::size_t i = 0; i < runs.size(); ++i) {
            auto times = timeWindowShown(runs[i]);
            if (!times || (!runs[i].awaitedTitle.empty() && !times->titledMs)) {
                std::fprintf(stderr, "app_start: %s never showed its window\n",
                             runs[i].arguments[0].c_str());
                return false;
            }
            mapped[i].push_back(times->mappedMs);
            if (times->titledMs)
                opened.push_back(*times->titledMs);
        }
    double app = median(mapped[0]), empty = median(mapped[1]);
    double keePassXCMapped = median(mapped[2]), keePassXCOpened = median(opened);
    std::string count = std::to_string(projects * secretsPerProject);
    std::printf("start to first mapped window on an X display (Xvfb, openbox), median of %d runs "
                "each, side by side\n",
                displayRounds);
    std::printf("  %-52s %8.1f ms\n", ("application, " + count + " secrets").c_str(), app);
    std::printf("  %-52s %8.1f ms\n", "empty Qt Widgets window", empty);
    std::printf("  %-52s %8.1f ms\n", ("KeePassXC, " + count + " entries: window mapped").c_str(),
                keePassXCMapped);
    std::printf("  %-52s %8.1f ms\n",
                ("KeePassXC, " + count + " entries: database shown unlocked").c_str(),
                keePassXCOpened);
    std::printf("  ratio to KeePassXC's unlocked database %.2f (target at most 0.4: %s)\n",
                app / keePassXCOpened, app / keePassXCOpened <= 0.4 ? "met" : "NOT met");
    std::printf("  ratio to KeePassXC's first window %.2f, to an empty window %.2f\n",
                app / keePassXCMapped, app / empty);
    return true;
}

} // namespace

int main() {
    if (!insideTestSession())
        return runInsideTestSession(true);
    setenv("ORRINDEL_NAMESPACE", "test", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Environment environment = environmentFrom(environ);
    try {
        seed(environment);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "app_start: couldn't fill the keyring: %s\n", error.what());
        return 1;
    }
    const std::vector<std::string> programs = {APP_FIRST_PAINT, EMPTY_WINDOW};
    std::vector<std::vector<double>> times(programs.size());
    for (const auto& program : programs)
        toFirstPaint(program, environ); // warm the caches
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < programs.size(); ++i) {
            auto elapsed = toFirstPaint(programs[i], environ);
            if (!elapsed) {
                std::fprintf(stderr, "app_start: %s never painted\n", programs[i].c_str());
                return 1;
            }
            times[i].push_back(*elapsed);
        }
    double app = median(times[0]), empty = median(times[1]);
    std::printf("start to first painted window, median of %d runs each, side by side\n", rounds);
    std::string label = "application, " + std::to_string(projects * secretsPerProject) +
                        " secrets in " + std::to_string(projects) + " projects";
    std::printf("  %-42s %8.1f ms\n", label.c_str(), app);
    std::printf("  %-42s %8.1f ms\n", "empty Qt Widgets window", empty);
    std::printf("  ratio %.2f (target at most 1.5: %s)\n", app / empty,
                app / empty <= 1.5 ? "met" : "NOT met");
    return compareOnDisplay() ? 0 : 1;
}
