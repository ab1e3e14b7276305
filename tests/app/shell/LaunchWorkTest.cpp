/*
 * Runs the launch steps against a fake model and a real delegate, with one log recording each step
 * as it runs. The reload step keeps its continuation instead of calling it, so a test can act in
 * the middle of a launch and then let the remaining steps go. A flag owned by the caller tells a
 * second run that the work is already claimed.
 */
#include "app/shell/LaunchWork.h"
#include "app/shell/AppDelegate.h"
#include "tests/app/shell/ShellFakes.h"

#include <gtest/gtest.h>

using namespace orrindel;
using namespace orrindel::testing;

namespace {

// Every step notes its name; the reload waits for the test to let it go.
struct LaunchHarness {
    std::vector<std::string> log;
    // Filled when the reload step runs, so call it only after a run has reached that step.
    LaunchWork::Next releaseReload;
    std::shared_ptr<FakeShellModel> model = std::make_shared<FakeShellModel>();
    AppDelegate delegate{
        AppDelegate::Setup{.confirmQuit = [](ShellModel&) { return false; }, .reply = [](bool) {}}};

    LaunchWork::Step note(std::string name) {
        // The step holds a pointer to this harness, which must stay in place and outlive any work
        // built from it.
        return LaunchWork::now([this, name] { log.push_back(name); });
    }

    LaunchWork::Steps steps() {
        return LaunchWork::Steps{
            .refreshOnboardingSnapshot = note("snapshot"),
            .reload =
                [this](LaunchWork::Next next) {
                    log.push_back("reload");
                    releaseReload = std::move(next);
                },
            .wireDelegate = LaunchWork::now([this] {
                log.push_back("wire");
                // Entries logged after "drain" come from this callback: three links give three
                // times "open setup".
                delegate.wire(model, {},
                              [this](const std::string& id) { log.push_back("open " + id); });
            }),
            .runLaunchChecks = note("checks"),
            .noteWhetherActive = note("active"),
            .updateArrivalPolling = note("polling"),
            .startBackups = note("backups"),
            .observeActivation = note("observers"),
            .openWindow = LaunchWork::now([this] {
                // Reads the flag when the step runs, not when the steps are built, so a test can
                // still change it while the reload is held.
                log.push_back(std::string("open ") + (model->onboarding ? "setup" : "main"));
            }),
            .drainPendingLinks = LaunchWork::now([this] {
                log.push_back("drain");
                delegate.drainPendingLinks();
            }),
        };
    }
};

} // namespace

TEST(LaunchWork, RunsOnceInTheFixedOrderAndLinksFromMeanwhileComeAfterIt) {
    LaunchHarness h;
    LaunchWork work(h.steps());
    bool claimed = false;
    work.run(claimed);
    EXPECT_TRUE(claimed);
    EXPECT_EQ(h.log, (std::vector<std::string>{"snapshot", "reload"}));
    EXPECT_FALSE(work.finished());

    // Links from the tool while the reload is held: taken, not yet handled.
    h.delegate.receiveLinks({"orrindel://import?first"});
    h.delegate.receiveLinks({"orrindel://export?second", "orrindel://import?third"});
    EXPECT_TRUE(h.model->handled.empty());

    // Another window's appearance does not start the work again.
    LaunchWork again(h.steps());
    // The flag is still true from the first run, so no step runs and the log stays at two entries.
    again.run(claimed);
    EXPECT_EQ(h.log.size(), 2u);

    h.model->onboarding = true;
    h.releaseReload();
    h.releaseReload(); // a step that reports twice does not run the rest twice
    EXPECT_TRUE(work.finished());
    EXPECT_EQ(h.log, (std::vector<std::string>{"snapshot", "reload", "wire", "checks", "active",
                                               "polling", "backups", "observers", "open setup",
                                               "drain", "open setup", "open setup", "open setup"}));
    EXPECT_EQ(h.model->handled, (std::vector<std::string>{"import orrindel://import?first",
                                                          "export orrindel://export?second",
                                                          "import orrindel://import?third"}));
}

TEST(LaunchWork, MissingStepsAreSkipped) {
    std::vector<int> order;
    // The numbers are places in the full order of ten steps: reload is second, draining the links
    // last.
    LaunchWork work(LaunchWork::Steps{
        .reload = LaunchWork::now([&] { order.push_back(2); }),
        .drainPendingLinks = LaunchWork::now([&] { order.push_back(10); }),
    });
    bool claimed = false;
    work.run(claimed);
    EXPECT_TRUE(work.finished());
    EXPECT_EQ(order, (std::vector<int>{2, 10}));
}
