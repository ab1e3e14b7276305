// The application's start with 1,000 secrets in 50 projects in the keyring, twice: once with
// secrets whose details carry their dates, as the application saves them, and once with secrets
// whose details carry none (as other programs and older versions write them), so that the dates
// come from the keyring's items. Each time, first without a display, to its first painted main
// window against an empty Qt Widgets window's, and to the secret list painting its rows once the
// launch's reload has landed; then on an X display, side by side with KeePassXC opening a
// database of 1,000 entries in 50 groups, each timed from outside: to the first mapped window,
// to the application's rows and to KeePassXC's unlocked database's title.
#include "BenchProcess.h"
#include "bench/app/KeePassXCBaseline.h"
#include "bench/app/WindowShown.h"

#include "core/platform/PrivateFolder.h"
#include "core/platform/SecretServiceKeychain.h"
#include "core/store/KeychainStore.h"
#include "core/tool/Environment.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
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

// The project goals.
constexpr double firstPaintGoal = 1.8; // to an empty Qt Widgets window's first paint
constexpr double rowsShownGoal = 1.0;  // to KeePassXC's unlocked database of as many entries

// The first project is "shared", which the window shows at its start.
std::string projectName(int p) {
    return p == 0 ? "shared" : "project-" + std::to_string(p);
}

// Fills the test namespace anew; the session's keyring is thrown away afterwards.
void seed(const Environment& environment, bool dated) {
    SecretServiceKeychain(KeychainScope{.synchronizable = false},
                          runtimeFolder(environment) / "keyring.lock")
        .remove({});
    auto store = KeychainStore::make(environment);
    const std::optional<Date> saved =
        dated ? std::optional<Date>(Date::fromUnix(1700000000)) : std::nullopt;
    for (int p = 0; p < projects; ++p) {
        const std::string project = projectName(p);
        if (p > 0)
            store->createProject(project);
        for (int s = 0; s < secretsPerProject; ++s)
            store->addSecret({.project = project,
                              .name = "SECRET_" + std::to_string(s),
                              .value = toBytes("value-" + std::to_string(p * 1000 + s)),
                              .metadata = {.added = saved, .modified = saved}});
    }
}

// The guided setup was done: the application opens its main window.
bool writeSettings(const Environment& environment) {
    auto file =
        std::filesystem::path(environment.at("XDG_CONFIG_HOME")) / "Orrindel" / "Orrindel-test.ini";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file);
    out << "[General]\nonboardingState=finished\n";
    return static_cast<bool>(out.flush());
}

// Milliseconds from the start of `program` to each line it writes, until it ends; nothing when
// it wrote none within a minute.
std::optional<std::map<std::string, double>> toMarks(const std::string& program,
                                                     char** environment) {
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
    std::map<std::string, double> marks;
    bool ended = false;
    if (spawned == 0) {
        auto deadline = start + std::chrono::minutes(1);
        std::string heard;
        pollfd p{out[0], POLLIN, 0};
        while (std::chrono::steady_clock::now() < deadline && poll(&p, 1, 1000) >= 0) {
            if (!(p.revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[64];
            ssize_t length = read(out[0], buffer, sizeof buffer);
            if (length <= 0) {
                ended = true;
                break;
            }
            double at =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            heard.append(buffer, static_cast<std::size_t>(length));
            for (std::size_t end; (end = heard.find('\n')) != std::string::npos;
                 heard.erase(0, end + 1))
                marks.emplace(heard.substr(0, end), at);
        }
        int status = 0;
        if (!ended)
            kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(out[0]);
    if (marks.empty())
        return std::nullopt;
    return marks;
}

const char* verdict(double ratio, double goal) {
    return ratio <= goal ? "met" : "NOT met";
}

// The application to its first paint and to its rows against an empty window, without a display;
// false when one of them never painted.
bool compareOffscreen(const std::string& kind) {
    const std::vector<std::string> programs = {APP_FIRST_PAINT, EMPTY_WINDOW};
    std::vector<double> painted, rows, empty;
    for (const auto& program : programs)
        toMarks(program, environ); // warm the caches
    for (int r = 0; r < rounds; ++r) {
        auto app = toMarks(APP_FIRST_PAINT, environ);
        auto window = toMarks(EMPTY_WINDOW, environ);
        if (!app || !app->count("painted") || !app->count("rows") || !window ||
            !window->count("painted")) {
            std::fprintf(stderr, "app_start: %s never painted (its rows)\n",
                         !app || !app->count("rows") ? APP_FIRST_PAINT : EMPTY_WINDOW);
            return false;
        }
        painted.push_back(app->at("painted"));
        rows.push_back(app->at("rows"));
        empty.push_back(window->at("painted"));
    }
    double app = median(painted), shown = median(rows), bare = median(empty);
    std::printf("start without a display, %s, median of %d runs each, side by side\n", kind.c_str(),
                rounds);
    std::printf("  %-52s %8.1f ms\n", "application: main window first painted", app);
    std::printf("  %-52s %8.1f ms\n", "application: secret list shows its rows", shown);
    std::printf("  %-52s %8.1f ms\n", "empty Qt Widgets window: first painted", bare);
    std::printf("  first paint to an empty window's %.2f (goal at most %.1f: %s)\n", app / bare,
                firstPaintGoal, verdict(app / bare, firstPaintGoal));
    std::printf("  rows shown to an empty window's first paint %.2f\n", shown / bare);
    return true;
}

// The application and an empty window against KeePassXC, each started on the X display; false
// when one of them never showed its window.
bool compareOnDisplay(const WindowRun& keePassXC, const std::string& kind) {
    const std::vector<WindowRun> runs = {{.arguments = {APP_FIRST_PAINT}, .awaitedLine = "rows"},
                                         {.arguments = {EMPTY_WINDOW}},
                                         keePassXC};
    std::vector<std::vector<double>> mapped(runs.size());
    std::vector<double> rows, opened;
    for (const auto& run : runs)
        timeWindowShown(run); // warm the caches
    for (int r = 0; r < displayRounds; ++r)
        for (std::size_t i = 0; i < runs.size(); ++i) {
            auto times = timeWindowShown(runs[i]);
            if (!times) {
                std::fprintf(stderr, "app_start: %s never showed its window\n",
                             runs[i].arguments[0].c_str());
                return false;
            }
            mapped[i].push_back(times->mappedMs);
            if (times->saidMs)
                rows.push_back(*times->saidMs);
            if (times->titledMs)
                opened.push_back(*times->titledMs);
        }
    double app = median(mapped[0]), shown = median(rows), empty = median(mapped[1]);
    double keePassXCMapped = median(mapped[2]), keePassXCOpened = median(opened);
    std::string count = std::to_string(projects * secretsPerProject);
    std::printf("start on an X display (Xvfb, openbox), %s, median of %d runs each, side by "
                "side\n",
                kind.c_str(), displayRounds);
    std::printf("  %-52s %8.1f ms\n", "application: first window mapped", app);
    std::printf("  %-52s %8.1f ms\n", "application: secret list shows its rows", shown);
    std::printf("  %-52s %8.1f ms\n", "empty Qt Widgets window: mapped", empty);
    std::printf("  %-52s %8.1f ms\n", ("KeePassXC, " + count + " entries: window mapped").c_str(),
                keePassXCMapped);
    std::printf("  %-52s %8.1f ms\n",
                ("KeePassXC, " + count + " entries: database shown unlocked").c_str(),
                keePassXCOpened);
    std::printf("  rows shown to KeePassXC's unlocked database %.2f (goal at most %.1f: %s)\n",
                shown / keePassXCOpened, rowsShownGoal,
                verdict(shown / keePassXCOpened, rowsShownGoal));
    std::printf("  first window to KeePassXC's first window %.2f, to an empty window %.2f\n",
                app / keePassXCMapped, app / empty);
    return true;
}

} // namespace

int main() {
    if (!insideTestSession())
        return runInsideTestSession(true);
    setenv("ORRINDEL_NAMESPACE", "test", 1);
    Environment environment = environmentFrom(environ);
    if (!writeSettings(environment)) {
        std::fprintf(stderr, "app_start: couldn't write the application's settings\n");
        return 1;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    auto keePassXC = keePassXCRun(runtime ? runtime : "/tmp", projects, secretsPerProject);
    if (!keePassXC)
        std::printf("KeePassXC baseline left out (see above)\n");
    const std::string count = std::to_string(projects * secretsPerProject) + " secrets in " +
                              std::to_string(projects) + " projects";
    for (bool dated : {true, false}) {
        const std::string kind =
            count + (dated ? ", dates in their details" : ", no dates in their details");
        try {
            seed(environment, dated);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "app_start: couldn't fill the keyring: %s\n", error.what());
            return 1;
        }
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!compareOffscreen(kind))
            return 1;
        unsetenv("QT_QPA_PLATFORM");
        if (keePassXC && !compareOnDisplay(*keePassXC, kind))
            return 1;
    }
    return 0;
}
