// The application model's reload on the keyring store, which blocks the main thread: 50
// projects holding 250 to 1,000 secrets, against `secret-tool search --all` over the same items
// in the same run, and how the time grows with the number of secrets. The secrets' details hold
// no dates, so the reload asks the keyring for its own; a last row has 1,000 secrets whose
// details hold their dates, as the application saves them.
#include "BenchProcess.h"

#include "app/application/AppModel.h"
#include "app/loading/LibraryModel.h"
#include "app/shell/AppEnvironment.h"
#include "app/shell/IniSettingsStore.h"
#include "app/shell/SystemClock.h"
#include "app/shell/TimerScheduler.h"
#include "core/platform/PrivateFolder.h"
#include "core/platform/SecretServiceKeychain.h"
#include "core/store/KeychainStore.h"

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

double medianMs(const std::function<void()>& action) {
    return bench::medianMs(rounds, action);
}

struct Measurement {
    int secrets;
    bool dated;
    double reload;
    double secretTool;
};

Measurement measure(int perProject, int run, bool dated) {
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
    AppModel model(setup);

    Measurement m{projectCount * perProject, dated, 0, 0};
    m.reload = medianMs([&] {
        if (model.reload() != LoadResult::complete)
            std::fprintf(stderr, "reload failed: %s\n",
                         model.alert() ? model.alert()->message.c_str() : "?");
    });
    if (model.library().allSummaries().size() != static_cast<std::size_t>(m.secrets))
        std::fprintf(stderr, "reload saw %zu secrets, expected %d\n",
                     model.library().allSummaries().size(), m.secrets);
    m.secretTool = medianMs([&] {
        bench::timedRun({"secret-tool", "search", "--all", "accessGroup", scope.accessGroup});
    });

    SecretServiceKeychain(scope, lockFile).remove({});
    return m;
}

} // namespace

int main(int, char**) {
    if (!bench::insideTestSession())
        return bench::runInsideTestSession();

    std::printf("AppModel::reload on the keyring store, %d projects, median of %d, one store\n",
                projectCount, rounds);
    std::printf("%8s %9s %12s %18s %12s %14s\n", "secrets", "details", "reload ms",
                "secret-tool ms", "reload/st", "reload us/item");
    std::vector<Measurement> all;
    int run = 0;
    for (auto [perProject, dated] : {std::pair{5, false}, {10, false}, {20, false}, {20, true}}) {
        auto m = measure(perProject, run++, dated);
        all.push_back(m);
        std::printf("%8d %9s %12.2f %18.2f %12.2f %14.1f\n", m.secrets,
                    m.dated ? "dates" : "no dates", m.reload, m.secretTool, m.reload / m.secretTool,
                    1000.0 * m.reload / m.secrets);
    }
    const auto& first = all[0];
    const auto& last = all[2];
    const auto& saved = all[3];
    std::printf("growth %d -> %d secrets (x%.1f): reload x%.2f, secret-tool x%.2f\n", first.secrets,
                last.secrets, double(last.secrets) / first.secrets, last.reload / first.reload,
                last.secretTool / first.secretTool);
    std::printf("target: reload of %d secrets at most 0.3x secret-tool: %s (%.2fx; %.2fx with "
                "dates in their details)\n",
                last.secrets, last.reload <= 0.3 * last.secretTool ? "met" : "NOT met",
                last.reload / last.secretTool, saved.reload / saved.secretTool);
    return 0;
}
