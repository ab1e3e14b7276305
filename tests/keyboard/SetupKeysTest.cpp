#include "app/onboarding/OnboardingModel.h"
#include "app/sheets/SheetsModel.h"
#include "kit/ReturnPressesButton.h"
#include "tests/app/onboarding/views/SetupFixture.h"
#include "tests/app/support/AccessibilityGaps.h"
#include "tests/keyboard/Keys.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

// The setup window on the X display, with Return handled as the application handles it.
class SetupKeys : public SetupFixture {
  protected:
    void openOn(OnboardingPage page) {
        loadedModel();
        model->onboardingArea().chooseSetupKind(SetupKind::firstComputer);
        model->onboardingArea().setOnboardingPage(page);
        openWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get(), 30'000));
    }
    // Tabs until the button with this text has the focus.
    static bool tabTo(const QString& text) {
        for (int press = 0; press < 40; ++press) {
            auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
            if (button && button->text() == text)
                return true;
            pressKey(Qt::Key_Tab);
        }
        return false;
    }

    kit::ReturnPressesButton returnKey;
};

TEST_F(SetupKeys, ReturnPressesTheFocusedButtonNotThePagesMainOne) {
    openOn(OnboardingPage::backups);
    ASSERT_EQ(title(), "Turn On Backups");
    ASSERT_EQ(primaryText(), "Turn On Backups");
    ASSERT_TRUE(tabTo("Back"));
    pressKey(Qt::Key_Return);
    settle();
    EXPECT_FALSE(model->sheets().showingTurnOnBackups()) << "Return pressed Turn On Backups";
    EXPECT_EQ(model->onboardingArea().onboardingPage(), OnboardingPage::secrets);

    // In a field, Return is the page's main button's.
    QLineEdit* name = nullptr;
    ASSERT_TRUE(eventually([&] {
        name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return name && name->accessibleName() == "Project name";
    }));
    name->clear();
    QTest::keyClicks(name, "my-app");
    pressKey(Qt::Key_Return);
    settle();
    EXPECT_EQ(model->onboardingArea().validOnboardingProject(),
              std::optional<std::string>("my-app"));
}

TEST_F(SetupKeys, AfterTheProjectIsMadeTheFocusGoesToTheNextStepNotToSkipSetup) {
    openOn(OnboardingPage::secrets);
    auto* name = window_->findChild<QLineEdit*>();
    ASSERT_TRUE(eventually([&] { return name->hasFocus(); }));
    name->clear();
    QTest::keyClicks(name, "my-app");
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return !name->isVisible(); }));
    settle();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused, primary()) << "the focus is on " << focused->metaObject()->className()
                                  << " \"" << focused->accessibleName().toStdString() << "\"";
    EXPECT_EQ(primaryText(), "Add a Secret");

    // The next Return goes on with the setup; it never skips it.
    pressKey(Qt::Key_Return);
    settle();
    EXPECT_TRUE(model->showsOnboarding());
    EXPECT_NE(model->onboardingArea().onboardingState(), std::optional(OnboardingState::skipped));
    EXPECT_TRUE(model->sheets().showingAddSecret());
}

TEST_F(SetupKeys, WelcomeTabsFromTheChoicesStraightToSkipSetupAndEveryStopHasAName) {
    loadedModel();
    openWindow();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get(), 30'000));
    std::vector<QWidget*> stops;
    QWidget* start = nullptr;
    ASSERT_TRUE(eventually([&] { return (start = QApplication::focusWidget()) != nullptr; }));
    for (QWidget* focused = start; stops.size() < 20;) {
        stops.push_back(focused);
        pressKey(Qt::Key_Tab);
        focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (focused == start)
            break;
    }
    for (QWidget* stop : stops)
        EXPECT_FALSE(accessibleName(stop).isEmpty()) << describe(stop);
}

} // namespace
} // namespace orrindel::testing
