/*
 * Plays setup on an additional computer through the real pages and the main window, from the
 * welcome page to the end of the wait. The secrets come from a backup made in a separate store and
 * restored through the wait page, while changes made by hand stay refused. The restore does not
 * end the wait; the user's confirmation does, and that frees the main window and the backups page.
 * Settings and model are rebuilt twice on the way to show what is remembered.
 */
#include "app/backups/BackupController.h"
#include "app/main/MainWindow.h"
#include "app/main/ProjectSidebar.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/ArrivalButtons.h"
#include "app/onboarding/views/ArrivalList.h"
#include "app/onboarding/views/BackupsPage.h"
#include "app/onboarding/views/StepStatusLine.h"
#include "app/onboarding/views/SyncWaitBar.h"
#include "app/onboarding/views/WaitPage.h"
#include "core/backup/BackupRestore.h"
#include "core/backup/BackupSnapshot.h"
#include "core/store/InMemoryStore.h"
#include "kit/SidebarFooter.h"
#include "tests/app/onboarding/views/SetupFixture.h"

#include <memory>

namespace orrindel::testing {
namespace {

class AdditionalComputerJourney : public SetupFixture {
  protected:
    // What the other computer holds, in a backup made there.
    BackupSnapshot otherComputersBackup() {
        // This store lives for the length of the call; what the other computer held goes on in the
        // snapshot alone, one project with two secrets.
        InMemoryStore other;
        other.createProject("web");
        other.addSecret({"web", "API_KEY", toBytes("sk-1"), {}});
        other.addSecret({"web", "DATABASE_URL", toBytes("postgres://"), {}});
        return BackupSnapshot::make(other, "laptop", "1.0", clock->now());
    }
    // Restores everything in the backup, as the restore sheet does once the user confirms.
    std::function<void(QWidget*)> restoreEverything() {
        // The lambda captures the fixture and reads memory and model when it is called, so it acts
        // on the current model even after makeModel has replaced an earlier one.
        return [this](QWidget*) {
            BackupSnapshot snapshot = otherComputersBackup();
            // Compared with the store as it is at the moment of the restore. The ids of all
            // records are then passed on, so none is left out.
            BackupComparison comparison = BackupRestore::compare(snapshot, *memory);
            std::set<std::string> all;
            for (const auto& record : snapshot.records)
                all.insert(record.id());
            model->restoreFromBackup(
                snapshot, comparison, all,
                [this](Result<BackupRestore::Outcome> result) { restored = result.ok(); });
        };
    }
    // Empty until the restore calls back, then whether it succeeded. This keeps a restore still
    // running apart from one that failed.
    std::optional<bool> restored;
};

TEST_F(AdditionalComputerJourney, WaitsPausedUntilARestoreBringsTheSecretsAndTheUserConfirms) {
    loadedModel();
    ASSERT_TRUE(model->showsOnboarding());
    openWindow(restoreEverything());
    // On the welcome page the secondary button is the choice for a computer that joins another
    // one.
    page().footer()->secondaryButton()->click();
    settle();
    EXPECT_EQ(model->onboardingArea().setupKind(), SetupKind::additionalComputer);
    EXPECT_TRUE(model->onboardingArea().awaitingSync());
    EXPECT_EQ(title(), "Install kelto");
    EXPECT_EQ(step(), "Step 1 of 4");
    // Skipping moves on without installing anything, so both steps before the wait stay undone.
    page().footer()->skipStepButton()->click();
    settle();
    EXPECT_EQ(step(), "Step 2 of 4");
    page().footer()->skipStepButton()->click();
    settle();

    // The wait survives a restart of the application.
    restartSettings();
    makeModel().reload();
    EXPECT_TRUE(model->onboardingArea().awaitingSync());
    ASSERT_TRUE(model->showsOnboarding());
    // The test sets the page itself, so it doesn't depend on where setup opens after a restart.
    model->onboardingArea().setOnboardingPage(OnboardingPage::waitForSecrets);
    openWindow(restoreEverything());
    EXPECT_EQ(title(), "Wait for Your Secrets");
    EXPECT_EQ(step(), "Step 3 of 4");
    auto* wait = pageAs<WaitPage>();
    EXPECT_EQ(wait->summaryHeadline()->text(), "So far: 0 projects, 0 secrets.");
    EXPECT_EQ(wait->arrivalList()->message(), "Nothing has arrived yet.");

    // Changes are paused: the main window shows the bar and offers no new project.
    // Gone before the model it shows is replaced below.
    auto main = std::make_unique<MainWindow>(*model);
    main->show();
    settle();
    EXPECT_TRUE(main->syncBar()->isVisible());
    EXPECT_FALSE(main->sidebar()->newProjectButton()->isEnabled());
    // The refusal shows twice: the call returns false and an alert comes up. The alert is cleared
    // afterwards, since one left standing would make the arrival polls skip.
    EXPECT_FALSE(model->createProject("mine"));
    EXPECT_EQ(model->alert()->title, "Changes are paused");
    model->setAlert(std::nullopt);

    // The secrets arrive in a backup of the other computer.
    ASSERT_TRUE(wait->restoreButton()->isVisible());
    // Restoring works although changes are paused, because it is one of the ways the awaited
    // secrets can arrive.
    wait->restoreButton()->click();
    ASSERT_TRUE(waitFor([&] { return restored.has_value(); }));
    ASSERT_TRUE(*restored);
    settle();
    // The same page and list update in place, and the wording follows the number: "0 projects"
    // before, "1 project" now.
    EXPECT_EQ(wait->summaryHeadline()->text(), "So far: 1 project, 2 secrets.");
    const std::vector<std::pair<QString, QString>> rows{{"web", "2 secrets"}};
    EXPECT_EQ(wait->arrivalList()->rows(), rows);
    EXPECT_EQ(toString(memory->secret("web", "API_KEY")->value), "sk-1");
    EXPECT_TRUE(model->onboardingArea().awaitingSync())
        << "only the user's confirmation ends the wait";

    // The page's button opens a confirmation that repeats the counts; the wait ends with the
    // button inside that sheet.
    wait->everythingsHereButton()->click();
    settle();
    EverythingsHereConfirmation* sheet = wait->everythingsHereButton()->confirmation();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->countsText(), "So far: 1 project, 2 secrets.");
    sheet->everythingsHereButton()->click();
    settle();
    EXPECT_FALSE(model->onboardingArea().awaitingSync());
    EXPECT_FALSE(model->changesArePaused());
    EXPECT_TRUE(wait->doneLine()->isVisible());
    EXPECT_FALSE(wait->checkNowButton()->isVisible());
    // The main window has been open since before the restore, so these two lines show that it
    // follows the model without being rebuilt.
    EXPECT_FALSE(main->syncBar()->isVisible());
    EXPECT_TRUE(main->sidebar()->newProjectButton()->isEnabled());

    // With the wait over, backups can be turned on here, with their own password: no key comes
    // from the other computer, and the page doesn't say one might.
    clickPrimary();
    EXPECT_EQ(title(), "Backups on This Computer");
    EXPECT_EQ(primaryText(), "Turn On Backups");
    EXPECT_TRUE(primary()->isEnabled());
    const auto lines = pageAs<BackupsPage>()->shownLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().text,
              "The backup password can't be recovered. Save it in your password manager.");
    for (const auto& line : lines)
        EXPECT_FALSE(line.text.contains("other computer")) << line.text.toStdString();

    // The end of the wait survives a restart too.
    main.reset();
    // Both windows show the model that makeModel replaces below, so they have to be gone first.
    window_.reset();
    restartSettings();
    makeModel().reload();
    EXPECT_FALSE(model->onboardingArea().awaitingSync());
    EXPECT_EQ(model->onboardingArea().setupKind(), SetupKind::additionalComputer);
    EXPECT_TRUE(projectExists("web"));
}

TEST_F(AdditionalComputerJourney, WhileWaitingTheBackupsPageWaitsTooAndCannotTurnThemOn) {
    loadedModel();
    // Choosing this kind also starts the wait, which is what holds the backups page back.
    model->onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
    model->onboardingArea().setOnboardingPage(OnboardingPage::backups);
    openWindow();
    EXPECT_EQ(title(), "Backups on This Computer");
    EXPECT_EQ(step(), "Step 4 of 4");
    EXPECT_EQ(primaryText(), "Continue");
    // The whole list is compared, so an extra line, such as one about the password, would fail the
    // test.
    const std::vector<BackupsPage::Line> lines{
        {BackupsPage::Line::Type::text,
         "Once your secrets are here, you can turn on backups on this computer."}};
    EXPECT_EQ(pageAs<BackupsPage>()->shownLines(), lines);
}

} // namespace
} // namespace orrindel::testing
