/*
 * Plays setup on a first computer from the welcome page to the summary, with each step really
 * carried out in the fixture's home folder. Every step follows one pattern: check title and
 * number, press the primary button, wait until it reads "Continue", check the result in the files
 * or the store, and go on. File changes are proposed first and written once confirmed. The steps
 * build on each other: the project made on the secrets page is the one named in the summary's
 * command.
 */
#include "app/backups/BackupController.h"
#include "app/editor/AddSecretSheet.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/model/DisplayPath.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/AgentsPage.h"
#include "app/onboarding/views/BackupsPage.h"
#include "app/onboarding/views/CommandBox.h"
#include "app/onboarding/views/DonePage.h"
#include "app/onboarding/views/KeltoPage.h"
#include "app/onboarding/views/SecretsPage.h"
#include "app/onboarding/views/StepStatusLine.h"
#include "app/sheets/SheetsModel.h"
#include "core/backup/BackupCrypto.h"
#include "core/files/AgentInstructions.h"
#include "tests/app/onboarding/views/SetupFixture.h"
#include "tests/app/support/ScriptedShell.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace orrindel::testing {
namespace {

class FirstComputerJourney : public SetupFixture {
  protected:
    // Builds a controller on the fixture's own store, settings and scheduler, so the pages and the
    // backups work on the same data. The caller owns it; the model is handed a plain pointer.
    std::unique_ptr<BackupController> controller() {
        BackupController::Setup setup;
        setup.store = store;
        setup.settings = &settings->settings();
        setup.defaultFolder = home() / "Backups";
        setup.scheduler = scheduler;
        // Quick key derivations: the journey is about the pages, not the key's strength.
        setup.rounds = BackupCrypto::minRounds;
        return std::make_unique<BackupController>(setup);
    }
};

TEST_F(FirstComputerJourney, EachPageDoesItsWorkInTheHomeFolder) {
    // This folder makes Claude Code count as an installed agent; the agents page later reports "0
    // of 1".
    std::filesystem::create_directories(inHome(".claude"));
    // The shell's answer has a PATH without ~/.local/bin, which is why a line for it is proposed.
    ScriptedShell shell(std::string("ORRINDEL_PATH=/usr/bin:/bin\n"));
    // The link leads to the running program, as in the application.
    appExecutable = QCoreApplication::applicationFilePath().toStdString();
    shellRunner = shell.runner();
    loadedModel();
    auto backups = controller();
    // Set before the window opens, so that the backups page has a controller to ask.
    model->setBackups(backups.get());
    ASSERT_TRUE(model->showsOnboarding());
    openWindow();

    // Welcome: no step number; the first computer's steps follow.
    EXPECT_EQ(title(), "Welcome to Orrindel");
    EXPECT_EQ(step(), "");
    EXPECT_EQ(page().footer()->secondaryButton()->text(), "I Use It on Another Computer");
    clickPrimary();
    EXPECT_EQ(model->onboardingArea().setupKind(), SetupKind::firstComputer);

    // The command: the link is made and the PATH line is proposed for ~/.bashrc.
    EXPECT_EQ(title(), "Install kelto");
    EXPECT_EQ(step(), "Step 1 of 4");
    EXPECT_EQ(pageAs<KeltoPage>()->commandBox()->command(),
              "export PATH=\"$HOME/.local/bin:$PATH\"");
    EXPECT_EQ(primaryText(), "Install kelto Command");
    clickPrimary();
    EXPECT_EQ(std::filesystem::read_symlink(inHome(".local/bin/kelto")), *appExecutable);
    // The shell is asked in the background, and the proposed edit is there once that has ended.
    // Reading the pending edits sooner could find none.
    ASSERT_TRUE(waitFor([&] { return !model->fileChangesArea().checkingShellPath(); }));
    ASSERT_FALSE(model->fileChangesArea().pendingFileEdits().empty());
    EXPECT_EQ(model->fileChangesArea().pendingFileEdits().front().title, "PATH in ~/.bashrc");
    confirmFileChanges();
    // Confirming is what writes the file, so the text is looked for after it.
    EXPECT_NE(read(inHome(".bashrc")).find(".local/bin"), std::string::npos);
    ASSERT_TRUE(waitFor([&] { return primaryText() == "Continue"; }));
    EXPECT_EQ(pageAs<KeltoPage>()->statusLine()->text(), "Done");
    clickPrimary();

    // The agents: Claude Code's instruction file gets the section.
    EXPECT_EQ(title(), "Tell Your Agents");
    EXPECT_EQ(step(), "Step 2 of 4");
    EXPECT_EQ(pageAs<AgentsPage>()->statusLine()->text(), "0 of 1 agents up to date");
    EXPECT_EQ(primaryText(), "Add to My Agents");
    clickPrimary();
    // One agent gives one proposed edit.
    ASSERT_EQ(model->fileChangesArea().pendingFileEdits().size(), 1u);
    confirmFileChanges();
    EXPECT_NE(read(inHome(".claude/CLAUDE.md")).find(AgentInstructions::startMarker),
              std::string::npos);
    ASSERT_TRUE(waitFor([&] { return primaryText() == "Continue"; }));
    EXPECT_EQ(pageAs<AgentsPage>()->statusLine()->text(), "Done");
    clickPrimary();

    // The first secrets: a project, then a secret added in the New Secret sheet.
    EXPECT_EQ(title(), "Add Your First Secrets");
    EXPECT_EQ(step(), "Step 3 of 4");
    auto* secrets = pageAs<SecretsPage>();
    EXPECT_EQ(secrets->nameField()->text(), "my-project");
    // The field already holds a suggested name. Without the selection the typed letters would be
    // added to "my-project" instead of replacing it.
    secrets->nameField()->selectAll();
    QTest::keyClicks(secrets->nameField(), "web");
    settle();
    EXPECT_EQ(primaryText(), "Create Project");
    clickPrimary();
    EXPECT_TRUE(projectExists("web"));
    // The new project becomes the one setup works with, and the sheet opened next is already set
    // to it.
    EXPECT_EQ(model->onboardingArea().validOnboardingProject(), "web");
    EXPECT_EQ(secrets->statusLine()->text(), "web is empty");
    EXPECT_EQ(primaryText(), "Add a Secret");
    clickPrimary();
    AddSecretSheet* sheet = nullptr;
    // The assignment inside the condition is intended: findChild gives null until the sheet
    // exists, and the pointer that ends the wait is the one used below.
    ASSERT_TRUE(waitFor([&] { return (sheet = window_->findChild<AddSecretSheet*>()); }));
    EXPECT_EQ(sheet->project(), "web");
    QTest::keyClicks(sheet->nameField(), "api_key");
    QTest::keyClicks(sheet->valueEditor(), "sk-123");
    sheet->addButton()->click();
    ASSERT_TRUE(waitFor([&] { return primaryText() == "Continue"; }));
    // Typed as "api_key" and stored as "API_KEY": names are put into capitals on the way in.
    EXPECT_EQ(toString(memory->secret("web", "API_KEY")->value), "sk-123");
    EXPECT_EQ(secrets->statusLine()->text(), "Done");
    clickPrimary();

    // Backups: the button opens the Turn On Backups sheet, which turns them on.
    EXPECT_EQ(title(), "Turn On Backups");
    EXPECT_EQ(step(), "Step 4 of 4");
    EXPECT_EQ(primaryText(), "Turn On Backups");
    // Looks for the folder as displayPath writes it, escaped because the label's text is HTML. The
    // page is fetched anew on each call, so the lambda sees the current text.
    auto names = [&](const std::filesystem::path& folder) {
        return pageAs<BackupsPage>()->explanationLabel()->text().contains(
            QString::fromStdString(displayPath(folder)).toHtmlEscaped());
    };
    EXPECT_TRUE(names(home() / "Backups")) << "the default folder";
    clickPrimary();
    ASSERT_TRUE(model->sheets().showingTurnOnBackups());
    // Another folder than the default is chosen in the sheet.
    std::filesystem::create_directories(home() / "Chosen");
    // Empty until the controller calls back, so the wait below ends on failure as well as on
    // success.
    std::optional<Result<void>> turnedOn;
    // The backups are turned on at the controller, not by typing into the sheet; of the sheet, the
    // test checks that the button asked for it.
    backups->turnOn("a long enough password", "a long enough password", home() / "Chosen",
                    [&](Result<void> result) { turnedOn.emplace(std::move(result)); });
    ASSERT_TRUE(waitFor([&] { return turnedOn.has_value(); }));
    // The lambda runs when the assertion fails, since gtest evaluates the streamed message just
    // then. Calling get on a failed result throws, and the error's text becomes the message.
    ASSERT_TRUE(turnedOn->ok()) << [&] {
        try {
            turnedOn->get();
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::string();
    }();
    // The sheet was not used to turn the backups on, so the test closes it itself.
    model->sheets().setShowingTurnOnBackups(false);
    ASSERT_TRUE(waitFor([&] { return primaryText() == "Continue"; }));
    EXPECT_TRUE(backups->isOn());
    EXPECT_TRUE(names(home() / "Chosen")) << "the page still names the default folder";
    EXPECT_FALSE(names(home() / "Backups"));
    clickPrimary();

    // The summary, then the main window.
    EXPECT_EQ(title(), "You're Set Up");
    EXPECT_EQ(step(), "");
    const std::vector<std::pair<QString, QString>> rows{{"Install kelto", "Done"},
                                                        {"Tell Your Agents", "Done"},
                                                        {"Add Your First Secrets", "Done"},
                                                        {"Turn On Backups", "Done"}};
    EXPECT_EQ(pageAs<DonePage>()->rows(), rows);
    EXPECT_EQ(pageAs<DonePage>()->commandBox()->command(), "kelto list web");
    // On the last page there is nothing left to skip.
    EXPECT_FALSE(page().skipSetupButton()->isEnabled());
    clickPrimary();
    // Setup counts as finished with this last press; that also closes it and leaves the main
    // window.
    EXPECT_EQ(model->onboardingArea().onboardingState(), OnboardingState::finished);
    EXPECT_FALSE(model->showsOnboarding());
}

} // namespace
} // namespace orrindel::testing
