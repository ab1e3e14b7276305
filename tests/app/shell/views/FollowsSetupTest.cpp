// The main and setup windows hand over to each other as the guided setup starts and ends, and
// each window's icon follows the user's choice.

#include "app/shell/views/FollowsSetup.h"
#include "app/deleting/DeletionModel.h"
#include "app/model/AppIcon.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/shell/views/SetupWindow.h"
#include "app/shell/views/WindowIconFollowsChoice.h"
#include "app/shell/views/WindowManager.h"
#include "tests/app/support/ModelFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QTest>

namespace orrindel {
namespace {

// Keeps the event loop running while it polls, and returns as soon as the condition holds, so the
// 30 seconds are spent only on a failure.
bool settles(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 30'000);
}

// For checks that something did not happen, where there is no condition to wait for. Handling one
// event can queue another, so a single pass could stop before a wrong open or close shows.
void drain() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

class FollowsSetupTest : public testing::ModelFixture {
  protected:
    void SetUp() override {
        // Past the guided setup, which a first load would otherwise show.
        settings->setText(QStringLiteral("onboardingState"), QStringLiteral("finished"));
        loadedModel();
        for (const char* id : {"main", "setup"}) {
            bool isSetup = std::string(id) == "setup";
            // The flag is captured by value because the factory can run after this loop iteration
            // has ended.
            windows.declare(id, [this, isSetup] {
                auto window = std::make_unique<QWidget>();
                new FollowsSetup(
                    *model, isSetup, window.get(),
                    [this](const std::string& wanted) { windows.open(wanted); },
                    [](QWidget* w) { w->close(); });
                return window;
            });
        }
    }
    // A window that was never opened may be null here and counts as not visible, just like a
    // closed one.
    bool visible(const char* id) {
        QWidget* window = windows.window(id);
        return window && window->isVisible();
    }
    // As a member of the derived fixture it is destroyed before the base's members, and the
    // windows' callbacks and followers refer to the model.
    WindowManager windows;
};

TEST_F(FollowsSetupTest, StartingSetupOpensTheSetupWindowAndClosesTheMainWindow) {
    windows.open("main");
    drain();
    EXPECT_FALSE(visible("setup"));
    model->onboardingArea().setShowsOnboarding(true);
    // Both conditions are polled together, since the opening and the closing need not come in the
    // same turn of the event loop.
    ASSERT_TRUE(settles([&] { return visible("setup") && !visible("main"); }));

    model->onboardingArea().setShowsOnboarding(false);
    ASSERT_TRUE(settles([&] { return visible("main") && !visible("setup"); }));
}

TEST_F(FollowsSetupTest, TheMainWindowStaysBesideSetupUntilItsDecisionIsAnswered) {
    windows.open("main");
    drain();
    // An empty list is still a pending decision: the optional holds a value, and only nullopt
    // clears it.
    model->deletionArea().setPendingDelete(std::vector<SecretSummary>{});
    ASSERT_TRUE(model->hasPendingDecision());
    model->onboardingArea().setShowsOnboarding(true);
    ASSERT_TRUE(settles([&] { return visible("setup"); }));
    // Setup is already visible, so a wrong close of the main window would follow now; draining
    // gives it the chance before the check.
    drain();
    EXPECT_TRUE(visible("main"));

    model->deletionArea().setPendingDelete(std::nullopt);
    ASSERT_TRUE(settles([&] { return !visible("main"); }));
    EXPECT_TRUE(visible("setup"));
}

// A decision holds back only the main window. That window is never opened here, so its being
// visible at the end comes from the handover.
TEST_F(FollowsSetupTest, EndingSetupClosesTheSetupWindowEvenWithADecisionPending) {
    model->onboardingArea().setShowsOnboarding(true);
    windows.open("setup");
    drain();
    model->deletionArea().setPendingDelete(std::vector<SecretSummary>{});
    model->onboardingArea().setShowsOnboarding(false);
    ASSERT_TRUE(settles([&] { return visible("main") && !visible("setup"); }));
}

TEST_F(FollowsSetupTest, AWindowThatIsNotWantedHandsOverWhenItIsShownAgain) {
    windows.open("main");
    drain();
    model->onboardingArea().setShowsOnboarding(true);
    ASSERT_TRUE(settles([&] { return visible("setup") && !visible("main"); }));
    windows.window("setup")->close();
    // The setup state has not changed since the first handover, so it is the showing itself that
    // must trigger this one.
    windows.open("main");
    ASSERT_TRUE(settles([&] { return visible("setup") && !visible("main"); }));
}

TEST_F(FollowsSetupTest, TheSetupWindowIs640By600WithTheWarningBarAboveThePages) {
    SetupWindow window(
        loadedModel(), [](QWidget* parent) { return new QLabel("warning", parent); },
        [](QWidget* parent) { return new QLabel("pages", parent); });
    window.show();
    EXPECT_EQ(window.size(), QSize(640, 600));
    ASSERT_TRUE(window.warningBar());
    // QRect's bottom is top + height - 1, so touching widgets pass: a bar 30 high at 0 ends at 29,
    // and the pages start at 30.
    EXPECT_LT(window.warningBar()->geometry().bottom(), window.onboarding()->geometry().top());
}

TEST_F(FollowsSetupTest, TheWindowIconFollowsTheChoiceAndTheAppearance) {
    QWidget window;
    auto* icon = new WindowIconFollowsChoice(*settings, &window);
    window.show();
    EXPECT_EQ(icon->appliedName(), "") << "nothing stored: the application's own icon";

    settings->setText(appIconKey, QStringLiteral("ember"));
    // Checked without waiting: the icon has to change within the setText call, and likewise within
    // setPalette below.
    EXPECT_EQ(icon->appliedName(), "DockIcon-ember-light");
    EXPECT_FALSE(QApplication::windowIcon().isNull());

    QPalette dark = window.palette();
    dark.setColor(QPalette::Window, QColor(0x1e1e1e));
    dark.setColor(QPalette::WindowText, QColor(0xf0f0f0));
    window.setPalette(dark);
    EXPECT_EQ(icon->appliedName(), "DockIcon-ember-dark");

    // An unknown name must also clear the ember icon applied before, not leave it standing.
    settings->setText(appIconKey, QStringLiteral("from-a-newer-version"));
    EXPECT_EQ(icon->appliedName(), "");
    settings->setText(appIconKey, QStringLiteral("starlight"));
    EXPECT_EQ(icon->appliedName(), "");
}

} // namespace
} // namespace orrindel
