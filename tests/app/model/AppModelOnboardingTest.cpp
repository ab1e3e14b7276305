#include "tests/app/support/ModelFixture.h"

#include "app/deleting/DeletionModel.h"
#include "app/transfer/ImportModel.h"
#include "core/store/StoreError.h"

#include <QCoreApplication>
#include <QFile>

#include <fstream>

namespace orrindel::testing {
namespace {

using Field = AppModel::Field;
using testsupport::StoreOp;
using P = OnboardingPage;

class AppModelOnboarding : public ModelFixture {
  protected:
    AppModelOnboarding() { std::filesystem::create_directories(home()); }

    std::optional<QString> stored(const char* key) { return settings->text(key); }
    void recordFileChange() {
        setup().history.record((home() / ".zshrc").string(), "Added kelto to PATH", std::nullopt,
                               toBytes("export PATH\n"), std::nullopt, std::nullopt, clock->now());
    }
    // Every write of a key, also one that leaves the value as it was.
    int writesOf(const QString& key) const { return static_cast<int>(writes.count(key)); }
    void countWrites() {
        QObject::connect(settings.get(), &SettingsStore::changed,
                         [this](const QString& key) { writes.push_back(key); });
    }
    QStringList writes;
};

TEST_F(AppModelOnboarding, AnEmptyStoreWithNothingStoredStartsSetupOnTheWelcomePage) {
    auto& model = loadedModel();
    EXPECT_EQ(model.onboardingState(), OnboardingState::inProgress);
    EXPECT_EQ(stored("onboardingState"), "inProgress");
    EXPECT_TRUE(model.showsOnboarding());
    EXPECT_EQ(model.onboardingPage(), P::welcome);
    EXPECT_EQ(model.onboardingProjectName(), "my-project");
    EXPECT_FALSE(model.onboardingAskedAgain());
}

TEST_F(AppModelOnboarding, AnEmptyStoreStartsSetupEvenAfterAnEarlierInstall) {
    settings->setText("keltoLinkDestination", "/usr/lib/orrindel/orrindel");
    EXPECT_EQ(loadedModel().onboardingState(), OnboardingState::inProgress);
}

// Secrets that arrived from elsewhere on a computer that never ran setup still get setup;
// traces of an earlier run of the application mean it is not needed.
TEST_F(AppModelOnboarding, AStoreWithSecretsNeedsSetupOnlyOnAFreshComputer) {
    struct Case {
        const char* what;
        std::function<void()> before;
        std::optional<OnboardingState> state;
        bool shown;
    };
    const Case cases[] = {
        {"nothing stored", [] {}, OnboardingState::inProgress, true},
        {"a command link destination",
         [this] { settings->setText("keltoLinkDestination", "/opt/orrindel/orrindel"); },
         OnboardingState::notNeeded, false},
        {"a File History entry", [this] { recordFileChange(); }, OnboardingState::notNeeded, false},
        {"a chosen kind", [this] { settings->setText("setupKind", "firstMac"); },
         OnboardingState::notNeeded, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model.reset();
        std::filesystem::remove_all(home());
        std::filesystem::create_directories(home());
        settings->settings().clear();
        if (!projectExists("web"))
            addSecret("web", "API_KEY");
        c.before();
        auto& model = loadedModel();
        EXPECT_EQ(model.onboardingState(), c.state);
        EXPECT_EQ(model.showsOnboarding(), c.shown);
    }
}

TEST_F(AppModelOnboarding, AFailedLoadDecidesNothingAndTheNextCompleteLoadDecides) {
    store->fail(StoreOp::listProjects, std::make_exception_ptr(StoreError::unavailable("locked")),
                1);
    auto& model = makeModel();
    model.reload();
    EXPECT_FALSE(model.onboardingState());
    EXPECT_FALSE(settings->contains("onboardingState"));
    EXPECT_FALSE(model.onboardingDecided());

    model.setAlert(std::nullopt);
    model.reload();
    EXPECT_EQ(model.onboardingState(), OnboardingState::inProgress);
    EXPECT_TRUE(model.onboardingDecided());
}

TEST_F(AppModelOnboarding, TheDecisionWaitsWhileWorkIsOpenAndIsMadeOnce) {
    auto& model = makeModel();
    model.setShowingNewProject(true);
    ASSERT_TRUE(model.hasOpenWork());
    model.reload();
    EXPECT_FALSE(model.onboardingState());

    model.setShowingNewProject(false);
    model.reload();
    EXPECT_EQ(model.onboardingState(), OnboardingState::inProgress);

    // Later loads leave the setup alone, even when the user has left it.
    model.setShowsOnboarding(false);
    model.reload();
    EXPECT_FALSE(model.showsOnboarding());
}

TEST_F(AppModelOnboarding, EndedSetupStaysEndedAtTheNextStart) {
    for (const char* state : {"notNeeded", "finished", "skipped"}) {
        model.reset();
        settings->setText("onboardingState", state);
        auto& model = loadedModel();
        EXPECT_EQ(stored("onboardingState"), state);
        EXPECT_FALSE(model.showsOnboarding()) << state;
    }
}

TEST_F(AppModelOnboarding, SetupInProgressStartsAgainOnTheWelcomePageWithoutAVanishedProject) {
    addProject("web");
    {
        auto& model = loadedModel();
        model.setOnboardingProject("web");
        model.setOnboardingPage(P::backups);
        model.setOnboardingProjectName("other");
    }
    restartSettings();
    auto& model = loadedModel();
    EXPECT_EQ(model.onboardingProject(), "web");
    EXPECT_TRUE(model.showsOnboarding());
    EXPECT_EQ(model.onboardingPage(), P::welcome);
    EXPECT_EQ(model.onboardingProjectName(), "my-project");

    memory->renameProject("web", "api");
    restartSettings();
    auto& again = loadedModel();
    EXPECT_EQ(again.onboardingState(), OnboardingState::inProgress);
    EXPECT_FALSE(again.onboardingProject());
    EXPECT_FALSE(settings->contains("onboardingProject"));
}

TEST_F(AppModelOnboarding, PresentingSetupClearsTheSecretSelection) {
    addSecret("shared", "TOKEN");
    auto& model = makeModel();
    model.setSelectedSecretIDs({"shared/TOKEN"});
    model.reload();
    ASSERT_TRUE(model.showsOnboarding());
    EXPECT_TRUE(model.selectedSecretIDs().empty());
}

TEST_F(AppModelOnboarding, StoredFlagsAreReadAtConstruction) {
    settings->setBoolean("onboardingChecklistHidden", true);
    settings->setText("onboardingSetupPromptCopied", "true");
    settings->setText("onboardingProject", "web");
    settings->setBoolean("onboardingAskedAgain", true);
    settings->setText("onboardingState", "Finished");
    auto& model = makeModel();
    EXPECT_TRUE(model.onboardingChecklistHidden());
    EXPECT_TRUE(model.onboardingSetupPromptCopied());
    EXPECT_EQ(model.onboardingProject(), "web");
    EXPECT_TRUE(model.onboardingAskedAgain());
    EXPECT_FALSE(model.onboardingState());
}

TEST_F(AppModelOnboarding, EveryAssignmentWritesItsKeyAndAbsentRemovesIt) {
    auto& model = makeModel();
    countWrites();
    model.setOnboardingChecklistHidden(false);
    model.setOnboardingChecklistHidden(false);
    EXPECT_EQ(writesOf("onboardingChecklistHidden"), 2);
    EXPECT_EQ(settings->value("onboardingChecklistHidden"), QVariant(false));
    model.setOnboardingSetupPromptCopied(true);
    model.setOnboardingSetupPromptCopied(true);
    EXPECT_EQ(writesOf("onboardingSetupPromptCopied"), 2);
    model.setOnboardingAskedAgain(false);
    EXPECT_EQ(writesOf("onboardingAskedAgain"), 1);

    model.setOnboardingProject("web");
    EXPECT_EQ(stored("onboardingProject"), "web");
    model.setOnboardingProject(std::nullopt);
    model.setOnboardingProject(std::nullopt);
    EXPECT_EQ(writesOf("onboardingProject"), 3);
    EXPECT_FALSE(settings->contains("onboardingProject"));

    model.setOnboardingState(OnboardingState::skipped);
    EXPECT_EQ(stored("onboardingState"), "skipped");
    model.setOnboardingState(std::nullopt);
    EXPECT_FALSE(settings->contains("onboardingState"));

    restartSettings();
    auto& next = makeModel();
    EXPECT_TRUE(next.onboardingSetupPromptCopied());
    EXPECT_FALSE(next.onboardingChecklistHidden());
}

TEST_F(AppModelOnboarding, PagesOfAnAdditionalComputer) {
    auto& model = loadedModel();
    model.chooseSetupKind(SetupKind::additionalMac);
    EXPECT_EQ(model.onboardingPage(), P::kelto);
    model.nextOnboardingPage();
    EXPECT_EQ(model.onboardingPage(), P::agents);
    model.nextOnboardingPage();
    EXPECT_EQ(model.onboardingPage(), P::waitForSecrets);

    model.setOnboardingPage(P::secrets);
    model.previousOnboardingPage();
    EXPECT_EQ(model.onboardingPage(), P::agents);

    model.setOnboardingPage(P::done);
    model.nextOnboardingPage();
    EXPECT_EQ(model.onboardingPage(), P::done);
    model.setOnboardingPage(P::welcome);
    model.previousOnboardingPage();
    EXPECT_EQ(model.onboardingPage(), P::welcome);
}

TEST_F(AppModelOnboarding, MovingBetweenPagesLooksAtTheCommandLinkAgain) {
    auto& model = loadedModel();
    model.nextOnboardingPage();
    ASSERT_EQ(model.onboardingPage(), P::kelto);
    EXPECT_EQ(model.onboardingSnapshot().kelto, CommandLinkStatus::notInstalled);

    std::filesystem::create_directories(home() / ".local/bin");
    std::filesystem::create_symlink(QCoreApplication::applicationFilePath().toStdString(),
                                    home() / ".local/bin/kelto");
    model.nextOnboardingPage();
    EXPECT_EQ(model.onboardingPage(), P::agents);
    EXPECT_EQ(model.onboardingSnapshot().kelto, CommandLinkStatus::installed);

    // Standing still on the last page refreshes nothing.
    std::filesystem::remove(home() / ".local/bin/kelto");
    model.setOnboardingPage(P::done);
    model.nextOnboardingPage();
    EXPECT_EQ(model.onboardingSnapshot().kelto, CommandLinkStatus::installed);
}

TEST_F(AppModelOnboarding, TheSnapshotListsTheAgentsFoundWithTheirFilesState) {
    std::filesystem::create_directories(home() / ".claude");
    std::filesystem::create_directories(home() / ".codex");
    std::ofstream(home() / ".codex/AGENTS.md") << "# Mine\n";
    auto& model = makeModel();
    model.refreshOnboardingSnapshot();
    const auto& agents = model.onboardingSnapshot().agents;
    ASSERT_EQ(agents.size(), 2u);
    EXPECT_EQ(agents[0].name, "Claude Code");
    EXPECT_EQ(agents[0].file, home() / ".claude/CLAUDE.md");
    EXPECT_EQ(agents[0].status, AgentInstructionStatus{AgentInstructionStatus::Missing{}});
    EXPECT_EQ(agents[1].name, "Codex");
    EXPECT_EQ(agents[1].status, AgentInstructionStatus{AgentInstructionStatus::Missing{}});
}

TEST_F(AppModelOnboarding, CommandLinkProblemNamesWhatHoldsThePath) {
    auto& model = makeModel();
    const auto link = home() / ".local/bin/kelto";
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink("/usr/bin/other-tool", link);
    EXPECT_EQ(
        model.commandLinkProblem(),
        CommandInstaller::InstallError::foreignLink(link.string(), "/usr/bin/other-tool").what());
    std::filesystem::remove(link);
    std::ofstream(link) << "#!/bin/sh\n";
    EXPECT_EQ(model.commandLinkProblem(),
              CommandInstaller::InstallError::occupied(link.string()).what());
}

TEST_F(AppModelOnboarding, RestartShowsSetupAgainAndKeepsTheKindAndTheWait) {
    settings->setText("onboardingState", "finished");
    auto& model = loadedModel();
    model.chooseSetupKind(SetupKind::additionalMac);
    model.setOnboardingChecklistHidden(true);
    model.setOnboardingProject("shared");
    model.setSelectedSecretIDs({"shared/A"});

    model.restartOnboarding();
    EXPECT_EQ(stored("onboardingState"), "inProgress");
    EXPECT_FALSE(model.onboardingChecklistHidden());
    EXPECT_FALSE(settings->contains("onboardingProject"));
    EXPECT_TRUE(model.onboardingAskedAgain());
    EXPECT_TRUE(model.showsOnboarding());
    EXPECT_EQ(model.onboardingPage(), P::welcome);
    EXPECT_TRUE(model.selectedSecretIDs().empty());
    EXPECT_EQ(model.setupKind(), SetupKind::additionalMac);
    EXPECT_TRUE(model.awaitingSync());
}

TEST_F(AppModelOnboarding, RestartDoesNothingWhileSetupShowsOrWorkIsOpen) {
    settings->setText("onboardingState", "skipped");
    auto& model = loadedModel();
    model.setShowsOnboarding(true);
    model.restartOnboarding();
    EXPECT_EQ(model.onboardingState(), OnboardingState::skipped);

    model.setShowsOnboarding(false);
    model.setDetailHasUnsavedChanges(true);
    model.restartOnboarding();
    EXPECT_EQ(model.onboardingState(), OnboardingState::skipped);
    model.setDetailHasUnsavedChanges(false);

    model.setShowingTurnOnBackups(true);
    model.restartOnboarding();
    EXPECT_EQ(model.onboardingState(), OnboardingState::skipped);
    EXPECT_FALSE(model.showsOnboarding());
}

TEST_F(AppModelOnboarding, SkipWaitsForTheSetupChoiceAndFinishAlwaysFinishes) {
    addSecret("shared", "TOKEN");
    auto& model = loadedModel();
    ASSERT_TRUE(model.setupChoicePending());
    model.skipOnboarding();
    EXPECT_EQ(model.onboardingState(), OnboardingState::inProgress);
    EXPECT_TRUE(model.showsOnboarding());

    model.setOnboardingProject("shared");
    model.setOnboardingAskedAgain(true);
    model.finishOnboarding();
    EXPECT_EQ(stored("onboardingState"), "finished");
    EXPECT_FALSE(settings->contains("onboardingProject"));
    EXPECT_FALSE(model.onboardingAskedAgain());
    EXPECT_FALSE(model.showsOnboarding());

    model.setOnboardingState(OnboardingState::inProgress);
    model.chooseSetupKind(SetupKind::firstMac);
    model.skipOnboarding();
    EXPECT_EQ(stored("onboardingState"), "skipped");
}

TEST_F(AppModelOnboarding, CreatingTheOnboardingProjectSelectsAndRemembersIt) {
    auto& model = loadedModel();
    model.setOnboardingProjectName("  payments ");
    EXPECT_TRUE(model.createOnboardingProject());
    EXPECT_EQ(model.onboardingProject(), "payments");
    EXPECT_EQ(stored("onboardingProject"), "payments");
    EXPECT_EQ(model.selectedProject(), "payments");
    EXPECT_EQ(model.validOnboardingProject(), "payments");

    // A failure keeps the project chosen before.
    model.setOnboardingProjectName("payments");
    EXPECT_FALSE(model.createOnboardingProject());
    EXPECT_EQ(model.onboardingProject(), "payments");
}

TEST_F(AppModelOnboarding, OnboardingSheetsOpenForAValidProjectOnly) {
    addProject("web");
    auto& model = loadedModel();
    model.chooseSetupKind(SetupKind::firstMac);

    model.addSecretFromOnboarding();
    EXPECT_FALSE(model.showingAddSecret());
    EXPECT_FALSE(model.alert());

    model.setOnboardingProject("gone");
    model.importFromOnboarding();
    EXPECT_FALSE(model.importArea().showingImport());

    model.setOnboardingProject("web");
    model.addSecretFromOnboarding();
    EXPECT_TRUE(model.showingAddSecret());
    EXPECT_EQ(model.selectedProject(), "web");
    EXPECT_EQ(model.addSecretProject(), "web");

    // An open sheet is open work.
    model.importFromOnboarding();
    EXPECT_FALSE(model.importArea().showingImport());
    model.setShowingAddSecret(false);
    model.importFromOnboarding();
    EXPECT_TRUE(model.importArea().showingImport());
    EXPECT_EQ(model.importArea().importProject(), "web");
}

TEST_F(AppModelOnboarding, OnboardingSheetsRefuseWhileChangesArePaused) {
    auto& model = loadedModel();
    model.setOnboardingProject("shared");
    model.chooseSetupKind(SetupKind::additionalMac);
    model.addSecretFromOnboarding();
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Changes are paused");
    EXPECT_FALSE(model.showingAddSecret());
}

TEST_F(AppModelOnboarding, ListCommandNamesTheFirstProjectThatHoldsASecret) {
    addProject("api");
    addProject("web");
    auto& model = loadedModel();
    EXPECT_EQ(model.onboardingListCommand(), "kelto list");
    addSecret("web", "TOKEN");
    model.reload();
    EXPECT_EQ(model.onboardingListCommand(), "kelto list web");
    addSecret("shared", "SHARED_TOKEN");
    model.reload();
    EXPECT_EQ(model.onboardingListCommand(), "kelto list shared");
}

TEST_F(AppModelOnboarding, EverythingsHereNeedsACompleteLoadAndSurvivesARestart) {
    auto& model = loadedModel();
    model.chooseSetupKind(SetupKind::additionalMac);
    ASSERT_TRUE(model.awaitingSync());

    store->fail(StoreOp::listProjects, std::make_exception_ptr(StoreError::unavailable("locked")),
                1);
    model.reload();
    model.confirmArrivals();
    EXPECT_TRUE(model.awaitingSync());
    EXPECT_EQ(settings->value("awaitingSync").toString(), "true");

    model.reload();
    model.confirmArrivals();
    EXPECT_FALSE(model.awaitingSync());

    restartSettings();
    EXPECT_FALSE(makeModel().awaitingSync());
}

TEST_F(AppModelOnboarding, PendingDecisions) {
    auto& model = loadedModel();
    EXPECT_FALSE(model.hasPendingDecision());
    model.deletionArea().setPendingDelete(std::vector<SecretSummary>{});
    EXPECT_TRUE(model.hasPendingDecision());
    model.deletionArea().setPendingDelete(std::nullopt);
    model.setPendingNavigation(Navigation{});
    EXPECT_TRUE(model.hasPendingDecision());
}

} // namespace
} // namespace orrindel::testing
