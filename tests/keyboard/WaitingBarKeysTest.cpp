#include "app/main/MainWindow.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/ArrivalButtons.h"
#include "app/onboarding/views/SyncWaitBar.h"
#include "app/sheets/SheetsModel.h"
#include "kit/ReturnPressesButton.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/MainWindowOnDisplay.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace orrindel::testing {
namespace {

// The main window of a computer waiting for its secrets, some of which have arrived.
class WaitingBarKeys : public MainWindowOnDisplay {
  protected:
    void SetUp() override {
        settings->setText("onboardingState", "finished");
        addSecret("web", "API_KEY");
        loadedModel();
        model->onboardingArea().setSetupKind(SetupKind::additionalComputer);
        model->onboardingArea().setAwaitingSync(true);
        showMainWindow();
        bar = static_cast<SyncWaitBar*>(window->syncBar());
        ASSERT_TRUE(bar && bar->isVisible());
    }
    std::vector<QWidget*> stops() {
        window->searchField()->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> found;
        for (const QPointer<QWidget>& stop : tabStops(window.get()))
            found.push_back(stop.data());
        return found;
    }
    static bool has(const std::vector<QWidget*>& stops, QWidget* widget) {
        return std::find(stops.begin(), stops.end(), widget) != stops.end();
    }

    kit::ReturnPressesButton returnKey;
    SyncWaitBar* bar = nullptr;
};

TEST_F(WaitingBarKeys, EveryButtonOfTheBarIsATabStopAndReturnPressesIt) {
    const auto found = stops();
    for (QPushButton* button : {bar->showButton(), static_cast<QPushButton*>(bar->checkNowButton()),
                                static_cast<QPushButton*>(bar->everythingsHereButton())})
        EXPECT_TRUE(has(found, button)) << button->text().toStdString() << " can't be reached";

    bar->showButton()->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(bar->showButton()->accessibleDescription(), "Expanded");

    bar->everythingsHereButton()->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return bar->everythingsHereButton()->confirmation(); }));
}

} // namespace
} // namespace orrindel::testing
