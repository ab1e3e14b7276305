/*
 * Drives the bar that the main window shows while this computer waits for secrets from another
 * one. Each test fills the store, loads the model, turns the wait on and only then asks for the
 * bar, which creates the window. From there the tests press the bar's own buttons and read its
 * headline, list and confirmation. Two of them make the store fail after a good load, to see that
 * the wait goes on.
 */
#include "app/onboarding/views/SyncWaitBar.h"
#include "app/main/MainWindow.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/ArrivalButtons.h"
#include "app/onboarding/views/ArrivalList.h"
#include "tests/app/onboarding/views/SetupFixture.h"

#include <QScrollArea>

namespace orrindel::testing {
namespace {

class SyncWaitBarTest : public SetupFixture {
  protected:
    // Runs before the test body, so the earlier setup is on record before the model is loaded.
    SyncWaitBarTest() { setupDoneBefore(); }

    // The first call creates and shows the window, later calls return the same bar. Prepare the
    // model before that first call if the window should open on it. The cast is unchecked and
    // relies on syncBar() being a SyncWaitBar.
    SyncWaitBar& bar() {
        if (!main_) {
            main_ = std::make_unique<MainWindow>(*model);
            main_->resize(1100, 700);
            main_->show();
            settle();
        }
        return *static_cast<SyncWaitBar*>(main_->syncBar());
    }
    // Opens the confirmation from the bar.
    EverythingsHereConfirmation* confirmation() {
        // The result can be null when no confirmation opened, so callers check it before use.
        bar().everythingsHereButton()->click();
        settle();
        return bar().everythingsHereButton()->confirmation();
    }
    // The window refers to the model, so it goes while the fixture still holds that model.
    void TearDown() override { main_.reset(); }

    std::unique_ptr<MainWindow> main_;
};

TEST_F(SyncWaitBarTest, ShowsWhatHasArrivedAndListsItOnRequest) {
    addSecret("web", "API_KEY");
    addSecret("web", "DATABASE_URL");
    addProject("empty");
    loadedModel().onboardingArea().setAwaitingSync(true);
    EXPECT_TRUE(bar().isVisible());
    // The projects web and empty make 2, and the two keys in web make 2 secrets; shared is not
    // counted while it holds nothing.
    EXPECT_EQ(bar().headline()->text(),
              "Waiting for your secrets from your other computer. So far: 2 projects, 2 secrets.");
    EXPECT_FALSE(bar().arrivalList()->isVisible());
    EXPECT_EQ(bar().showButton()->accessibleDescription(), "Collapsed");
    // Only the tab bit is compared, so a policy that also accepts clicks, such as Qt::StrongFocus,
    // passes too.
    for (QWidget* button :
         {static_cast<QWidget*>(bar().showButton()), static_cast<QWidget*>(bar().checkNowButton()),
          static_cast<QWidget*>(bar().everythingsHereButton())})
        EXPECT_EQ(button->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

    bar().showButton()->click();
    EXPECT_TRUE(bar().arrivalList()->isVisible());
    EXPECT_EQ(bar().showButton()->accessibleDescription(), "Expanded");
    // In the sidebar's order; shared holds nothing, so it is left out; an empty project is listed.
    const std::vector<std::pair<QString, QString>> rows{{"empty", "0 secrets"},
                                                        {"web", "2 secrets"}};
    EXPECT_EQ(bar().arrivalList()->rows(), rows);

    // Check Now reads what arrived meanwhile.
    addSecret("shared", "TOKEN");
    bar().checkNowButton()->click();
    settle();
    EXPECT_EQ(bar().headline()->text(),
              "Waiting for your secrets from your other computer. So far: 3 projects, 3 secrets.");
    // With its first secret shared joins the list, ahead of empty and web, and the count is worded
    // in the singular.
    EXPECT_EQ(bar().arrivalList()->rows().front(),
              std::make_pair(QString("shared"), QString("1 secret")));
}

TEST_F(SyncWaitBarTest, AnUnreadableStoreLeavesTheWaitWithoutASummary) {
    addSecret("web", "API_KEY");
    loadedModel().onboardingArea().setAwaitingSync(true);
    // The failure starts after a successful load, so only the reload below meets it.
    store->fail(testsupport::StoreOp::listProjects,
                std::make_exception_ptr(std::runtime_error("locked")));
    model->reload();
    settle();
    EXPECT_EQ(bar().headline()->text(), "Waiting for your secrets from your other computer.");
    EXPECT_FALSE(bar().everythingsHereButton()->isEnabled());
    bar().showButton()->click();
    EXPECT_EQ(bar().arrivalList()->message(),
              "Orrindel couldn't read this computer's keyring. Check Now tries again.");
}

TEST_F(SyncWaitBarTest, ConfirmingAfterTheStoreBecameUnreadableKeepsWaiting) {
    addSecret("web", "API_KEY");
    loadedModel().onboardingArea().setAwaitingSync(true);
    // Opened while the store can still be read, because the button is disabled once it cannot.
    EverythingsHereConfirmation* sheet = confirmation();
    ASSERT_TRUE(sheet);
    store->fail(testsupport::StoreOp::listProjects,
                std::make_exception_ptr(std::runtime_error("locked")));
    model->reload();
    // There is no settle() between the reload and this click, so the sheet is pressed as it was
    // opened. The press must close it without ending the wait.
    sheet->everythingsHereButton()->click();
    settle();
    EXPECT_TRUE(model->onboardingArea().awaitingSync());
    EXPECT_FALSE(bar().everythingsHereButton()->confirmation());
}

TEST_F(SyncWaitBarTest, ALongListStopsGrowingAndScrolls) {
    // The rows have to need more than maximumListHeight, or the height below would not show the
    // limit at work.
    for (int i = 0; i < 30; ++i)
        addProject("project-" + std::to_string(i));
    loadedModel().onboardingArea().setAwaitingSync(true);
    bar().showButton()->click();
    settle();
    EXPECT_EQ(bar().arrivalList()->listArea()->height(), ArrivalList::maximumListHeight);
}

} // namespace
} // namespace orrindel::testing
