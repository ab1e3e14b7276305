#pragma once

#include "app/shell/views/OrrindelApp.h"
#include "core/platform/AppHandOff.h"
#include "core/store/InMemoryStore.h"
#include "tests/app/shell/ShellFakes.h"

#include <QSettings>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdlib.h>
#include <string>
#include <vector>

namespace orrindel::testing {

namespace fs = std::filesystem;

// Counts the loads: every load lists the projects.
class CountingStore : public InMemoryStore {
  public:
    std::vector<std::string> listProjects() override {
        ++listings;
        return InMemoryStore::listProjects();
    }
    std::atomic<int> listings{0};
};

// The application over an in-memory store, in the test namespace of a private folder that also
// holds its settings. `onboarded` stores a finished setup, so the main window is the one to open.
struct AppHarness {
    fs::path root;
    Environment environment;
    std::vector<std::string> steps;
    std::vector<bool> replies;
    std::shared_ptr<CountingStore> store = std::make_shared<CountingStore>();
    // Called when the launch work starts its load.
    std::function<void()> atLaunchLoad;
    std::unique_ptr<OrrindelApp> app;

    struct Services {
        std::shared_ptr<Authenticator> authenticator;
        std::shared_ptr<Clipboard> clipboard;
        // The application's own answer to a quit (it ends the event loop) instead of noting it
        // in `replies`.
        bool ownQuit;
        // The backup key's read as the application starts it ahead; absent: the store's.
        std::function<std::optional<RawItem>()> backupKeyItem;
    };

    explicit AppHarness(bool onboarded = true, Services services = {}) {
        std::string pattern = (fs::temp_directory_path() / "orrindel-app-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        environment = {{"XDG_RUNTIME_DIR", (root / "runtime").string()},
                       {"XDG_CONFIG_HOME", (root / "config").string()},
                       {"XDG_DATA_HOME", (root / "data").string()},
                       {"HOME", (root / "home").string()},
                       {"ORRINDEL_NAMESPACE", "test"}};
        fs::create_directory(root / "runtime");
        fs::permissions(root / "runtime", fs::perms::owner_all);
        if (onboarded) {
            QSettings settings(
                QString::fromStdString((root / "config/Orrindel/Orrindel-test.ini").string()),
                QSettings::IniFormat);
            settings.setValue("onboardingState", "finished");
            store->createProject("web");
        }
        auto outcome = SingleInstance::begin(environment, ownExecutable());
        app = std::make_unique<OrrindelApp>(OrrindelApp::Setup{
            .environment = environment,
            .claim = std::move(std::get<SingleInstance::Claimed>(outcome)),
            .store = store,
            .backupKeyItem = std::move(services.backupKeyItem),
            .reply = services.ownQuit ? AppDelegate::Reply()
                                      : [this](bool quit) { replies.push_back(quit); },
            .adjustLaunchWork =
                [this](LaunchWork::Steps s) {
                    s.reload = [this, reload = s.reload](LaunchWork::Next next) {
                        steps.push_back("reload");
                        if (atLaunchLoad)
                            atLaunchLoad();
                        reload(std::move(next));
                    };
                    return s;
                },
            .authenticator = std::move(services.authenticator),
            .clipboard = std::move(services.clipboard),
        });
    }
    ~AppHarness() {
        app.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    bool send(const std::string& line) { return orrindel::testing::handOverLine(root, line); }

    // Starts the application and waits until its launch work is done and its main window is the
    // active one: that window, or null when it never was.
    QWidget* startToActiveMainWindow() {
        app->start();
        if (!spinUntil([&] { return app->launchWorkFinished(); }))
            return nullptr;
        QWidget* main = app->windows().window("main");
        if (!main)
            return nullptr;
        main->activateWindow();
        return QTest::qWaitForWindowActive(main, 30'000) ? main : nullptr;
    }
};

} // namespace orrindel::testing
