// The bar of a computer waiting for its secrets, on the display: Tab reaches its buttons and its
// list at the window's top, Return presses its buttons, and its confirmation answers Return and
// Escape with "not yet".

#include "app/main/DetailColumn.h"
#include "app/main/MainWindow.h"
#include "app/main/SecretList.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/ArrivalButtons.h"
#include "app/onboarding/views/ArrivalList.h"
#include "app/onboarding/views/SyncWaitBar.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "kit/ReturnPressesButton.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/MainWindowOnDisplay.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>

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

TEST_F(WaitingBarKeys, ReturnAndEscapeSayNotYetAndOnlyTheButtonEndsTheWait) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        bar->everythingsHereButton()->click();
        EverythingsHereConfirmation* sheet = nullptr;
        ASSERT_TRUE(eventually([&] {
            sheet = bar->everythingsHereButton()->confirmation();
            return sheet && QApplication::activeWindow() == sheet;
        }));
        EXPECT_EQ(sheet->titleLabel()->text(),
                  "Compare with your other computer. Does every project and secret count match?");
        EXPECT_EQ(sheet->countsText(), "So far: 1 project, 1 secret.");
        EXPECT_TRUE(model->hasOpenWork()) << "the sheet counts as open work";
        pressKey(key);
        EXPECT_TRUE(eventually([&] { return !bar->everythingsHereButton()->confirmation(); }));
        EXPECT_TRUE(model->onboardingArea().awaitingSync());
    }
    bar->everythingsHereButton()->click();
    EverythingsHereConfirmation* sheet = nullptr;
    ASSERT_TRUE(eventually([&] { return (sheet = bar->everythingsHereButton()->confirmation()); }));
    sheet->everythingsHereButton()->click();
    settle();
    EXPECT_FALSE(model->onboardingArea().awaitingSync());
    EXPECT_FALSE(settings->boolean(QStringLiteral("awaitingSync")));
    EXPECT_FALSE(bar->isVisible());
}

// A wait begun while the window shows: the bar comes on top, and Tab reaches its buttons, then
// its list, first of all, as it reads the window from the top: the cycle goes from them to the
// search field.
class WaitBegunLater : public MainWindowOnDisplay {};

TEST_F(WaitBegunLater, TheBarShowsOnTopAndTabReachesItsListBeforeTheSearchField) {
    setupDoneBefore();
    addSecret("shared", "API_KEY");
    loadedModel();
    showMainWindow();
    // The detail's controls end the cycle before it starts again at the top.
    model->selection().setSidebarSelection(SidebarItem::project("shared"));
    model->selection().setSelectedSecretIDs({"shared/API_KEY"});
    settle();
    model->onboardingArea().setAwaitingSync(true);
    auto* bar = window->findChild<SyncWaitBar*>();
    ASSERT_NE(bar, nullptr);
    settle();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().top(), 0);
    // The list is a stop once it shows.
    bar->showButton()->click();
    ASSERT_TRUE(eventually([&] { return bar->arrivalList()->listArea()->isVisible(); }));

    QLineEdit* search = window->searchField();
    search->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return search->hasFocus(); }));
    std::vector<QWidget*> stops;
    for (const QPointer<QWidget>& stop : tabStops(window.get()))
        stops.push_back(stop.data());
    const std::vector<QWidget*> barStops{bar->showButton(), bar->checkNowButton(),
                                         bar->everythingsHereButton(),
                                         bar->arrivalList()->listArea()};
    ASSERT_GE(stops.size(), barStops.size());
    EXPECT_EQ(std::vector<QWidget*>(stops.end() - 4, stops.end()), barStops);
    EXPECT_TRUE(window->detail()->isAncestorOf(stops[stops.size() - 5]))
        << "the detail's controls come last before the bar";
    model->onboardingArea().setAwaitingSync(false);
    EXPECT_FALSE(bar->isVisible());
}

} // namespace
} // namespace orrindel::testing
