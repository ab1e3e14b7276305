#include "app/shell/views/OrrindelApp.h"
#include "core/platform/AppHandOff.h"
#include "core/store/InMemoryStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>
#include <thread>

using namespace orrindel;
namespace fs = std::filesystem;

namespace {

bool spinUntil(const std::function<bool()>& done, int milliseconds = 30'000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The application over an in-memory store, claiming the test namespace of a private folder.
struct AppHarness {
    fs::path runtime;
    Environment environment;
    std::vector<std::string> steps;
    std::unique_ptr<OrrindelApp> app;

    AppHarness() {
        std::string pattern = (fs::temp_directory_path() / "orrindel-app-XXXXXX").string();
        runtime = ::mkdtemp(pattern.data());
        environment = {{"XDG_RUNTIME_DIR", runtime.string()}, {"ORRINDEL_NAMESPACE", "test"}};
        auto outcome = SingleInstance::begin(environment, ownExecutable());
        auto store = std::make_shared<InMemoryStore>();
        app = std::make_unique<OrrindelApp>(OrrindelApp::Setup{
            .environment = environment,
            .claim = std::move(std::get<SingleInstance::Claimed>(outcome)),
            .store = store,
            .adjustLaunchWork =
                [this](LaunchWork::Steps s) {
                    s.reload = [this, reload = s.reload](LaunchWork::Next next) {
                        steps.push_back("reload");
                        reload(std::move(next));
                    };
                    return s;
                },
        });
    }
    ~AppHarness() {
        app.reset();
        std::error_code ignored;
        fs::remove_all(runtime, ignored);
    }

    bool send(const std::string& line) {
        AppHandOff handOff{.socketFolder = (runtime / "orrindel").string(),
                           .namespaceName = "test",
                           .executable = ownExecutable(),
                           .timeLimit = std::chrono::seconds(30),
                           .startWhenAbsent = false};
        std::optional<bool> sent;
        std::thread peer([&] { sent = handOff.send(line); });
        spinUntil([&] { return sent.has_value(); });
        peer.join();
        return sent.value_or(false);
    }
};

} // namespace

TEST(OrrindelApp, TheFirstWindowRunsTheLaunchWorkOnceAndTheMainWindowHasItsShape) {
    AppHarness h;
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    QWidget* main = h.app->windows().window("main");
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), "Orrindel");
    EXPECT_EQ(main->minimumSize(), QSize(860, 500));
    EXPECT_EQ(main->size(), QSize(1040, 680));

    QWidget* settings = h.app->windows().open("settings");
    ASSERT_TRUE(settings);
    QWidget* setup = h.app->windows().open("setup");
    EXPECT_EQ(setup->windowTitle(), "Set Up Orrindel");
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(h.steps, std::vector<std::string>{"reload"}) << "the launch work ran once";
}

TEST(OrrindelApp, ReopenFromASecondStartBringsTheMainWindowBack) {
    AppHarness h;
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    QWidget* main = h.app->windows().window("main");
    main->close();
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(h.send("reopen"));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(h.app->windows().window("main"), main) << "the same window, not a second one";
}

TEST(OrrindelApp, ALinkBringsTheMainWindowForward) {
    AppHarness h;
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    h.app->windows().window("main")->close();
    EXPECT_TRUE(h.send("orrindel://import?project=a&path=/x/.env&namespace=test"));
    EXPECT_TRUE(h.app->windows().window("main")->isVisible());
}
