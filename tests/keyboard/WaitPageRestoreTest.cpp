// "Restore from Backup…" on the setup's "Wait for Your Secrets" page, driven from the keyboard on
// the display: however the sheet closes, the keyboard comes back to the button that opened it.

#include "app/backups/BackupRestoreSession.h"
#include "app/backups/views/BackupRestoreSheet.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/OnboardingView.h"
#include "app/onboarding/views/WaitPage.h"
#include "app/shell/views/SetupWindow.h"
#include "kit/ReturnPressesButton.h"
#include "tests/app/backups/BackupModelFixture.h"
#include "tests/app/support/AccessibilityGaps.h"
#include "tests/app/support/PresentedSheets.h"
#include "tests/keyboard/Keys.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace orrindel::testing {
namespace {

class WaitPageRestore;

struct Closing {
    const char* name;
    // With the sheet open and its password field focused: closes it from the keyboard.
    std::function<void(WaitPageRestore&, BackupRestoreSheet&)> close;
};

void PrintTo(const Closing& c, std::ostream* out) {
    *out << c.name;
}

class WaitPageRestore : public BackupModelFixture, public ::testing::WithParamInterface<Closing> {
  public:
    static std::string focusNow() {
        QWidget* focused = QApplication::focusWidget();
        return focused ? describe(focused) : std::string("nothing");
    }
    bool idle() {
        return QTest::qWaitFor([&] { return !controller->busy(); }, 120'000);
    }

    void TearDown() override { window_.reset(); }

    std::filesystem::path file;
    std::unique_ptr<SetupWindow> window_;
    kit::ReturnPressesButton returnKey;
};

TEST_P(WaitPageRestore, TheKeyboardComesBackToRestoreFromBackup) {
    modelWithBackups();
    file = restoreScenario(memory);
    model->reload();
    model->onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
    model->onboardingArea().setOnboardingPage(OnboardingPage::waitForSecrets);
    window_ = std::make_unique<SetupWindow>(*model, SetupWindow::Part(), [this](QWidget* parent) {
        return new OnboardingView(
            OnboardingContext{
                .model = *model,
                .settings = *settings,
                .restoreBackup = [this](QWidget* over) { openBackupRestoreSheet(*model, over); }},
            parent);
    });
    presentSheets(*model, window_.get(), true);
    window_->show();
    ASSERT_TRUE(becomesActive(window_.get()));
    auto* page =
        qobject_cast<WaitPage*>(static_cast<OnboardingView*>(window_->onboarding())->page());
    ASSERT_TRUE(page);
    QPushButton* restore = page->restoreButton();
    ASSERT_TRUE(restore->isVisible() && restore->isEnabled());

    restore->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return restore->hasFocus(); }));
    pressKey(Qt::Key_Space);
    BackupRestoreSheet* sheet = nullptr;
    ASSERT_TRUE(eventually([&] {
        sheet = window_->findChild<BackupRestoreSheet*>();
        return sheet && sheet->chooseButton()->hasFocus();
    })) << focusNow();
    // The sheet turns the page's button off meanwhile, which hands the window's focus on.
    ASSERT_FALSE(restore->isEnabled());

    QPointer<BackupRestoreSheet> open = sheet;
    GetParam().close(*this, *sheet);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(eventually([&] { return !open; }));
    EXPECT_TRUE(eventually([&] { return restore->hasFocus(); }))
        << "the focus is on " << focusNow();
}

INSTANTIATE_TEST_SUITE_P(
    , WaitPageRestore,
    ::testing::Values(
        Closing{"Escape", [](WaitPageRestore&, BackupRestoreSheet&) { pressKey(Qt::Key_Escape); }},
        // A restore to its end, then Return on Done.
        Closing{"Done",
                [](WaitPageRestore& t, BackupRestoreSheet& sheet) {
                    t.panels->answers = {t.file};
                    ASSERT_EQ(QApplication::focusWidget(), sheet.chooseButton()) << t.focusNow();
                    pressKey(Qt::Key_Space);
                    pressKey(Qt::Key_Tab);
                    ASSERT_TRUE(sheet.passwordField()->hasFocus()) << t.focusNow();
                    QTest::keyClicks(QApplication::focusWidget(), t.password);
                    pressKey(Qt::Key_Return);
                    ASSERT_TRUE(eventually([&] {
                        return sheet.session().comparison().has_value();
                    })) << sheet.errorText().toStdString();
                    ASSERT_TRUE(t.idle());
                    pressKey(Qt::Key_Return);
                    ASSERT_TRUE(eventually([&] { return sheet.session().outcome().has_value(); }))
                        << sheet.errorText().toStdString();
                    ASSERT_TRUE(eventually([&] { return sheet.doneButton()->hasFocus(); }))
                        << t.focusNow();
                    pressKey(Qt::Key_Return);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orrindel::testing
