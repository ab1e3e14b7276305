// The application model's reload on the keyring store, which blocks the main thread: 50
// projects holding 250 and 1,000 secrets, against `secret-tool search --all` over the same items
// in the same run, and how the time grows with the number of secrets. Once the secrets' details
// hold no dates (as other programs and older versions write them), so the reload asks the
// keyring for its own, and once they hold their dates, as the application saves them. Beside
// the times, the processor time of this process and of the keyring daemon tell whose work grows.
#include "BenchProcess.h"
#include "KeyringCpu.h"

#include "app/application/AppModel.h"
#include "app/loading/LibraryModel.h"
#include "app/shell/AppEnvironment.h"
#include "app/shell/IniSettingsStore.h"
#include "app/shell/SystemClock.h"
#include "app/shell/TimerScheduler.h"
#include "core/platform/PrivateFolder.h"
#include "core/platform/SecretServiceKeychain.h"
#include "core/store/KeychainStore.h"
#include "tests/app/support/QuietServices.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace orrindel;

constexpr int rounds = 9;
constexpr int projectCount = 50;
// The goal: the reload's time grows at most this much for four times the secrets.
constexpr double growthGoal = 5;

// The median time of the action in milliseconds, and the mean processor time of one run of it,
// of this process and of the keyring daemon.
struct Timed {
    double ms = 0;
    double ownCpuMs = 0;
    double keyringCpuMs = 0;
};

Timed timed(const std::function<void()>& action, pid_t keyring, bool ownCpu) {
    const double own = bench::ownCpuMs(), daemon = bench::processCpuMs(keyring);
    Timed t;
    t.ms = bench::medianMs(rounds, action);
    t.ownCpuMs = ownCpu ? (bench::ownCpuMs() - own) / (rounds + 1) : 0;
    t.keyringCpuMs = (bench::processCpuMs(keyring) - daemon) / (rounds + 1);
    return t;
}

struct Measurement {
    int secrets;
    bool dated;
    Timed reload;
    Timed secretTool;
};

Measurement measure(int perProject, int run, bool dated, pid_t keyring) {
    KeychainScope scope{.synchronizable = false,
                        .accessGroup = "orrindel-bench-reload-" + std::to_string(getpid()) + "-" +
                                       std::to_string(run)};
    auto lockFile = runtimeFolder(processEnvironment()) / "keyring.lock";
    auto store = std::make_shared<KeychainStore>(
        std::make_unique<SecretServiceKeychain>(scope, lockFile), "orrindel-test.", false);
    const std::optional<Date> saved =
        dated ? std::optional<Date>(Date::fromUnix(1700000000)) : std::nullopt;
    for (int p = 0; p < projectCount; ++p) {
        const std::string project = "project" + std::to_string(p);
        store->createProject(project);
        for (int i = 0; i < perProject; ++i)
            store->addSecret(
                {project, "SECRET_" + std::to_string(i),
                 toBytes("value-" + std::to_string(i) + "-0123456789abcdef"),
                 SecretMetadata{.note = "note " + std::to_string(i),
                                .tags = std::vector<std::string>{"tag" + std::to_string(i % 7)},
                                .added = saved,
                                .modified = saved}});
    }

    QTemporaryDir folder;
    IniSettingsStore settings(folder.filePath("settings.ini"));
    AppModel::Setup setup;
    setup.store = store;
    setup.history = FileHistory::atRoot(folder.path().toStdString() + "/history");
    setup.defaults = &settings;
    setup.home = folder.path().toStdString();
    setup.testNamespace = true;
    setup.clock = std::make_shared<SystemClock>();
    setup.scheduler = std::make_shared<TimerScheduler>();
    fakes::fillQuietServices(setup);
    AppModel model(setup);

    Measurement m{projectCount * perProject, dated, {}, {}};
    m.reload = timed(
        [&] {
            if (model.reload() != LoadResult::complete)
                std::fprintf(stderr, "reload failed: %s\n",
                             model.alert() ? model.alert()->message.c_str() : "?");
        },
        keyring, true);
    if (model.library().allSummaries().size() != static_cast<std::size_t>(m.secrets))
        std::fprintf(stderr, "reload saw %zu secrets, expected %d\n",
                     model.library().allSummaries().size(), m.secrets);
    m.secretTool = timed(
        [&] {
            bench::timedRun({"secret-tool", "search", "--all", "accessGroup", scope.accessGroup});
        },
        keyring, false);

    SecretServiceKeychain(scope, lockFile).remove({});
    return m;
}

void growth(const char* kind, const Measurement& small, const Measurement& large) {
    auto times = [](double from, double to) { return from > 0 ? to / from : 0.0; };
    const double reload = times(small.reload.ms, large.reload.ms);
    std::printf("growth %d -> %d secrets, %s: reload x%.2f (goal at most x%.0f: %s); its processor "
                "time: this process x%.2f, keyring x%.2f; secret-tool x%.2f, its keyring time "
                "x%.2f\n",
                small.secrets, large.secrets, kind, reload, growthGoal,
                reload <= growthGoal ? "met" : "NOT met",
                times(small.reload.ownCpuMs, large.reload.ownCpuMs),
                times(small.reload.keyringCpuMs, large.reload.keyringCpuMs),
                times(small.secretTool.ms, large.secretTool.ms),
                times(small.secretTool.keyringCpuMs, large.secretTool.keyringCpuMs));
}

} // namespace

int main(int, char**) {
    if (!bench::insideTestSession())
        return bench::runInsideTestSession();
    const auto keyring = bench::keyringDaemon();
    if (!keyring) {
        std::fprintf(stderr, "app_reload: the keyring isn't on the session bus\n");
        return 1;
    }

    std::printf("AppModel::reload on the keyring store, %d projects, median of %d, one store; "
                "processor times per run\n",
                projectCount, rounds);
    std::printf("%8s %9s %10s %10s %12s %15s %15s %10s\n", "secrets", "details", "reload ms",
                "us/secret", "own cpu ms", "keyring cpu ms", "secret-tool ms", "its keyring");
    std::vector<Measurement> all;
    int run = 0;
    for (auto [perProject, dated] : {std::pair{5, false}, {20, false}, {5, true}, {20, true}}) {
        auto m = measure(perProject, run++, dated, *keyring);
        all.push_back(m);
        std::printf("%8d %9s %10.1f %10.1f %12.1f %15.1f %15.1f %10.1f\n", m.secrets,
                    m.dated ? "dates" : "no dates", m.reload.ms, 1000.0 * m.reload.ms / m.secrets,
                    m.reload.ownCpuMs, m.reload.keyringCpuMs, m.secretTool.ms,
                    m.secretTool.keyringCpuMs);
    }
    growth("no dates", all[0], all[1]);
    growth("dates", all[2], all[3]);
    std::printf("reload of %d secrets to secret-tool's: %.2f with no dates, %.2f with dates (for "
                "comparison)\n",
                all[1].secrets, all[1].reload.ms / all[1].secretTool.ms,
                all[3].reload.ms / all[3].secretTool.ms);
    return 0;
}
