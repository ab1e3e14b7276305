/*
 * Follows first-run setup through its whole life: the decision whether a computer needs it, its
 * pages, the project made in it, and finishing, skipping or restarting. The decision falls at the
 * first complete load without open work and depends on the store, the settings and the file
 * history. Each setup value that lasts is written to the settings as it is assigned and read back
 * when a model is built, so tests prepare settings before building and call restartSettings() to
 * imitate a new start. Page, typed project name and visibility live only in the model.
 */
#include "tests/app/support/ModelFixture.h"

#include "app/deleting/DeletionModel.h"
#include "app/moving/MovingModel.h"

#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/transfer/ImportModel.h"
#include "core/store/StoreError.h"

#include <QCoreApplication>
#include <QFile>

#include <fstream>
#include <functional>
#include <utility>

namespace orrindel::testing {
namespace {

using Field = AppModel::Field;
using testsupport::StoreOp;
using P = OnboardingPage;

// Adds direct access to the stored settings, so tests can compare what the model says with what
// would survive a restart.
class OnboardingSetup : public ModelFixture {
  protected:
    OnboardingSetup() { std::filesystem::create_directories(home()); }

    std::optional<QString> stored(const char* key) { return settings->text(key); }
    void recordFileChange() {
        // Only the history gets an entry and no .zshrc is written. The entry alone is the trace of
        // earlier use that a test needs.
        setup().history.record((home() / ".zshrc").string(), "Added kelto to PATH", std::nullopt,
                               toBytes("export PATH\n"), std::nullopt, std::nullopt, clock->now());
    }
    // Every write of a key, also one that leaves the value as it was.
    int writesOf(const QString& key) const { return static_cast<int>(writes.count(key)); }
    // Counting begins with this call, so call it after building the model to leave out writes made
    // during construction.
    void countWrites() {
        QObject::connect(settings.get(), &SettingsStore::changed,
                         [this](const QString& key) { writes.push_back(key); });
    }
    // Holds one entry per write, repeats included, which lets writesOf() count by key.
    QStringList writes;
};

TEST_F(OnboardingSetup, AnEmptyStoreWithNothingStoredStartsSetupOnTheWelcomePage) {
    auto& model = loadedModel();
    EXPECT_EQ(model.onboardingArea().onboardingState(), OnboardingState::inProgress);
    // The decision is stored as soon as it is made, so quitting during setup leaves it in
    // progress.
    EXPECT_EQ(stored("onboardingState"), "inProgress");
    EXPECT_TRUE(model.showsOnboarding());
    EXPECT_EQ(model.onboardingArea().onboardingPage(), P::welcome);
    EXPECT_EQ(model.onboardingArea().onboardingProjectName(), "my-project");
    EXPECT_FALSE(model.onboardingArea().onboardingAskedAgain());
}

TEST_F(OnboardingSetup, AnEmptyStoreStartsSetupEvenAfterAnEarlierInstall) {
    // The same setting makes setup unnecessary when the store has secrets. With an empty store it
    // carries no weight.
    settings->setText("keltoLinkDestination", "/usr/lib/orrindel/orrindel");
    EXPECT_EQ(loadedModel().onboardingArea().onboardingState(), OnboardingState::inProgress);
}

// Secrets that arrived from elsewhere on a computer that never ran setup still get setup;
// traces of an earlier run of the application mean it is not needed.
TEST_F(OnboardingSetup, AStoreWithSecretsNeedsSetupOnlyOnAFreshComputer) {
    struct Case {
        const char* what;
        // Runs after the home folder and settings are wiped and before the model is built, so each
        // row starts as a fresh computer with just its own trace.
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
        // The old model is dropped before its home folder and settings are emptied, so it can't
        // react to either.
        model.reset();
        std::filesystem::remove_all(home());
        std::filesystem::create_directories(home());
        settings->settings().clear();
        // The store isn't wiped between rows, so the secret is added in the first row and found
        // again in the others.
        if (!projectExists("web"))
            addSecret("web", "API_KEY");
        c.before();
        auto& model = loadedModel();
        EXPECT_EQ(model.onboardingArea().onboardingState(), c.state);
        EXPECT_EQ(model.showsOnboarding(), c.shown);
    }
}

TEST_F(OnboardingSetup, AFailedLoadDecidesNothingAndTheNextCompleteLoadDecides) {
    // Only the first listing fails. The second reload completes without further preparation.
    store->fail(StoreOp::listProjects, std::make_exception_ptr(StoreError::unavailable("locked")),
                1);
    auto& model = makeModel();
    model.reload();
    EXPECT_FALSE(model.onboardingArea().onboardingState());
    // Nothing may be stored after a failed load, because a stored state would count as decided at
    // the next start.
    EXPECT_FALSE(settings->contains("onboardingState"));
    EXPECT_FALSE(model.onboardingArea().onboardingDecided());

    model.setAlert(std::nullopt);
    model.reload();
    EXPECT_EQ(model.onboardingArea().onboardingState(), OnboardingState::inProgress);
    EXPECT_TRUE(model.onboardingArea().onboardingDecided());
}

TEST_F(OnboardingSetup, TheDecisionWaitsWhileWorkIsOpenAndIsMadeOnce) {
    auto& model = makeModel();
    // An open sheet is open work, and the load must not put setup on top of it.
    model.sheets().setShowingNewProject(true);
    ASSERT_TRUE(model.hasOpenWork());
    model.reload();
    EXPECT_FALSE(model.onboardingArea().onboardingState());

    model.sheets().setShowingNewProject(false);
    model.reload();
    EXPECT_EQ(model.onboardingArea().onboardingState(), OnboardingState::inProgress);

    // Later loads leave the setup alone, even when the user has left it.
    model.onboardingArea().setShowsOnboarding(false);
    model.reload();
    EXPECT_FALSE(model.showsOnboarding());
}

TEST_F(OnboardingSetup, EndedSetupStaysEndedAtTheNextStart) {
    for (const char* state : {"notNeeded", "finished", "skipped"}) {
        // The previous model goes before the next state is stored, as each round stands for a
        // separate start.
        model.reset();
        settings->setText("onboardingState", state);
        auto& model = loadedModel();
        EXPECT_EQ(stored("onboardingState"), state);
        EXPECT_FALSE(model.showsOnboarding()) << state;
    }
}

TEST_F(OnboardingSetup, SetupInProgressStartsAgainOnTheWelcomePageWithoutAVanishedProject) {
    addProject("web");
    {
        auto& model = loadedModel();
        // Of these three values only the project is stored. The page and the typed name are
        // expected to be back at their defaults after the restart.
        model.onboardingArea().setOnboardingProject("web");
        model.onboardingArea().setOnboardingPage(P::backups);
        model.onboardingArea().setOnboardingProjectName("other");
    }
    restartSettings();
    auto& model = loadedModel();
    EXPECT_EQ(model.onboardingArea().onboardingProject(), "web");
    EXPECT_TRUE(model.showsOnboarding());
    EXPECT_EQ(model.onboardingArea().onboardingPage(), P::welcome);
    EXPECT_EQ(model.onboardingArea().onboardingProjectName(), "my-project");

    // The rename happens in the store, behind the model's back, so the stored project name now
    // points at nothing.
    memory->renameProject("web", "api");
    restartSettings();
    auto& again = loadedModel();
    EXPECT_EQ(again.onboardingArea().onboardingState(), OnboardingState::inProgress);
    EXPECT_FALSE(again.onboardingArea().onboardingProject());
    // Loading removes the stale name from the settings too, otherwise the next start would read it
    // again.
    EXPECT_FALSE(settings->contains("onboardingProject"));
}

TEST_F(OnboardingSetup, PresentingSetupClearsTheSecretSelection) {
    addSecret("shared", "TOKEN");
    auto& model = makeModel();
    // The selection is made before the first load, since it is that load which presents setup and
    // clears the selection.
    model.selection().setSelectedSecretIDs({"shared/TOKEN"});
    model.reload();
    ASSERT_TRUE(model.showsOnboarding());
    EXPECT_TRUE(model.selection().selectedSecretIDs().empty());
}

TEST_F(OnboardingSetup, StoredFlagsAreReadAtConstruction) {
    settings->setBoolean("onboardingChecklistHidden", true);
    // Flags are understood as text as well as real booleans.
    settings->setText("onboardingSetupPromptCopied", "true");
    settings->setText("onboardingProject", "web");
    settings->setBoolean("onboardingAskedAgain", true);
    // State names are matched with their exact letter case, so "Finished" reads as no state at
    // all. No load follows, so nothing decides a new one either.
    settings->setText("onboardingState", "Finished");
    auto& model = makeModel();
    EXPECT_TRUE(model.onboardingArea().onboardingChecklistHidden());
    EXPECT_TRUE(model.onboardingArea().onboardingSetupPromptCopied());
    EXPECT_EQ(model.onboardingArea().onboardingProject(), "web");
    EXPECT_TRUE(model.onboardingArea().onboardingAskedAgain());
    EXPECT_FALSE(model.onboardingArea().onboardingState());
}

TEST_F(OnboardingSetup, EveryAssignmentWritesItsKeyAndAbsentRemovesIt) {
    auto& model = makeModel();
    // Connected after construction, so the counts below cover just the assignments made here.
    countWrites();
    model.onboardingArea().setOnboardingChecklistHidden(false);
    // The value is already false, yet the key is written again. The settings are written on every
    // assignment, unlike the model's own signals, which are sent only on a change.
    model.onboardingArea().setOnboardingChecklistHidden(false);
    EXPECT_EQ(writesOf("onboardingChecklistHidden"), 2);
    // False is stored as a value and the key stays. Only an absent optional removes a key.
    EXPECT_EQ(settings->value("onboardingChecklistHidden"), QVariant(false));
    model.onboardingArea().setOnboardingSetupPromptCopied(true);
    model.onboardingArea().setOnboardingSetupPromptCopied(true);
    EXPECT_EQ(writesOf("onboardingSetupPromptCopied"), 2);
    model.onboardingArea().setOnboardingAskedAgain(false);
    EXPECT_EQ(writesOf("onboardingAskedAgain"), 1);

    model.onboardingArea().setOnboardingProject("web");
    EXPECT_EQ(stored("onboardingProject"), "web");
    model.onboardingArea().setOnboardingProject(std::nullopt);
    model.onboardingArea().setOnboardingProject(std::nullopt);
    // One write for "web" and two for the removals. The second removal is signalled although the
    // key was already gone.
    EXPECT_EQ(writesOf("onboardingProject"), 3);
    EXPECT_FALSE(settings->contains("onboardingProject"));

    model.onboardingArea().setOnboardingState(OnboardingState::skipped);
    EXPECT_EQ(stored("onboardingState"), "skipped");
    model.onboardingArea().setOnboardingState(std::nullopt);
    EXPECT_FALSE(settings->contains("onboardingState"));

    restartSettings();
    auto& next = makeModel();
    EXPECT_TRUE(next.onboardingArea().onboardingSetupPromptCopied());
    EXPECT_FALSE(next.onboardingArea().onboardingChecklistHidden());
}

// Each member has its own signal, sent only when the value changed and followed by `changed`;
// the members that decide whether changes are paused also send setupStateChanged.
TEST_F(OnboardingSetup, ChangesAreSignalledPerMemberOnlyWhenTheValueChanged) {
    // The model isn't loaded, so no state has been decided and every member still holds its
    // starting value.
    OnboardingModel& setup = makeModel().onboardingArea();
    std::vector<std::string> seen;
    // The name is captured by value and the list by reference, so all connections append to one
    // list in the order the signals arrive.
    auto record = [&](auto signal, const char* name) {
        QObject::connect(&setup, signal, [&seen, name] { seen.emplace_back(name); });
    };
    record(&OnboardingModel::setupKindChanged, "setupKind");
    record(&OnboardingModel::awaitingSyncChanged, "awaitingSync");
    record(&OnboardingModel::onboardingStateChanged, "onboardingState");
    record(&OnboardingModel::showsOnboardingChanged, "showsOnboarding");
    record(&OnboardingModel::onboardingPageChanged, "onboardingPage");
    record(&OnboardingModel::onboardingProjectNameChanged, "onboardingProjectName");
    record(&OnboardingModel::onboardingChecklistHiddenChanged, "onboardingChecklistHidden");
    record(&OnboardingModel::setupStateChanged, "setupState");
    record(&OnboardingModel::changed, "changed");

    // These four assignments repeat the current values and must stay silent.
    setup.setOnboardingPage(P::welcome);
    setup.setOnboardingProjectName("my-project");
    setup.setOnboardingChecklistHidden(false);
    setup.setAwaitingSync(false);
    EXPECT_TRUE(seen.empty());

    setup.setOnboardingPage(P::kelto);
    EXPECT_EQ(seen, (std::vector<std::string>{"onboardingPage", "changed"}));
    seen.clear();
    setup.setShowsOnboarding(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"showsOnboarding", "changed"}));
    seen.clear();
    setup.setSetupKind(SetupKind::firstComputer);
    setup.setAwaitingSync(true);
    setup.setOnboardingState(OnboardingState::inProgress);
    // Each of the three members sends its own signal, then setupState, then changed, which makes
    // nine entries for three assignments.
    EXPECT_EQ(seen, (std::vector<std::string>{"setupKind", "setupState", "changed", "awaitingSync",
                                              "setupState", "changed", "onboardingState",
                                              "setupState", "changed"}));
}

TEST_F(OnboardingSetup, PagesOfAnAdditionalComputer) {
    auto& model = loadedModel();
    // Choosing a kind also turns the page, from welcome to the command link.
    model.onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
    EXPECT_EQ(model.onboardingArea().onboardingPage(), P::kelto);
    model.onboardingArea().nextOnboardingPage();
    EXPECT_EQ(model.onboardingArea().onboardingPage(), P::agents);
    model.onboardingArea().nextOnboardingPage();
    EXPECT_EQ(model.onboardingArea().onboardingPage(), P::waitForSecrets);

    // The secrets page isn't part of this computer's path, where waitForSecrets stands in its
    // place. Going back from it therefore leads to agents and not to waitForSecrets.
    model.onboardingArea().setOnboardingPage(P::secrets);
    model.onboardingArea().previousOnboardingPage();
    EXPECT_EQ(model.onboardingArea().onboardingPage(), P::agents);

    // Both ends hold still: next on the last page and previous on the first keep the page.
    model.onboardingArea().setOnboardingPage(P::done);
    model.onboardingArea().nextOnboardingPage();
    EXPECT_EQ(model.onboardingArea().onboardingPage(), P::done);
    model.onboardingArea().setOnboardingPage(P::welcome);
    model.onboardingArea().previousOnboardingPage();
    EXPECT_EQ(model.onboardingArea().onboardingPage(), P::welcome);
}

TEST_F(OnboardingSetup, MovingBetweenPagesLooksAtTheCommandLinkAgain) {
    auto& model = loadedModel();
    // Turning the page also takes the snapshot, so the missing link is known from here on.
    model.onboardingArea().nextOnboardingPage();
    ASSERT_EQ(model.onboardingArea().onboardingPage(), P::kelto);
    EXPECT_EQ(model.onboardingArea().onboardingSnapshot().kelto, CommandLinkStatus::notInstalled);

    std::filesystem::create_directories(home() / ".local/bin");
    std::filesystem::create_symlink(QCoreApplication::applicationFilePath().toStdString(),
                                    home() / ".local/bin/kelto");
    model.onboardingArea().nextOnboardingPage();
    EXPECT_EQ(model.onboardingArea().onboardingPage(), P::agents);
    EXPECT_EQ(model.onboardingArea().onboardingSnapshot().kelto, CommandLinkStatus::installed);

    // Standing still on the last page refreshes nothing.
    std::filesystem::remove(home() / ".local/bin/kelto");
    // Assigning the page directly doesn't refresh the snapshot, and next has nowhere to go from
    // here. The snapshot therefore still says installed though the link is gone.
    model.onboardingArea().setOnboardingPage(P::done);
    model.onboardingArea().nextOnboardingPage();
    EXPECT_EQ(model.onboardingArea().onboardingSnapshot().kelto, CommandLinkStatus::installed);
}

TEST_F(OnboardingSetup, TheSnapshotListsTheAgentsFoundWithTheirFilesState) {
    // A folder is enough for an agent to be found. Claude Code has no file here, while Codex has
    // one without the instructions.
    std::filesystem::create_directories(home() / ".claude");
    std::filesystem::create_directories(home() / ".codex");
    std::ofstream(home() / ".codex/AGENTS.md") << "# Mine\n";
    auto& model = makeModel();
    model.onboardingArea().refreshOnboardingSnapshot();
    const auto& agents = model.onboardingArea().onboardingSnapshot().agents;
    ASSERT_EQ(agents.size(), 2u);
    EXPECT_EQ(agents[0].name, "Claude Code");
    EXPECT_EQ(agents[0].file, home() / ".claude/CLAUDE.md");
    // Missing covers both cases: no file at all, and a file that lacks the instructions.
    EXPECT_EQ(agents[0].status, AgentInstructionStatus{AgentInstructionStatus::Missing{}});
    EXPECT_EQ(agents[1].name, "Codex");
    EXPECT_EQ(agents[1].status, AgentInstructionStatus{AgentInstructionStatus::Missing{}});
}

TEST_F(OnboardingSetup, CommandLinkProblemNamesWhatHoldsThePath) {
    // No snapshot is taken in this test. Each call looks at the disk itself, so the second one
    // sees the new file without a refresh.
    auto& model = makeModel();
    const auto link = home() / ".local/bin/kelto";
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink("/usr/bin/other-tool", link);
    EXPECT_EQ(
        model.onboardingArea().commandLinkProblem(),
        CommandInstaller::InstallError::foreignLink(link.string(), "/usr/bin/other-tool").what());
    // The link must go before the file is written. Opening a stream on it would follow the link
    // and write to its target.
    std::filesystem::remove(link);
    std::ofstream(link) << "#!/bin/sh\n";
    EXPECT_EQ(model.onboardingArea().commandLinkProblem(),
              CommandInstaller::InstallError::occupied(link.string()).what());
}

TEST_F(OnboardingSetup, RestartShowsSetupAgainAndKeepsTheKindAndTheWait) {
    settings->setText("onboardingState", "finished");
    auto& model = loadedModel();
    // This also starts the wait for secrets, which the restart below must leave running.
    model.onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
    model.onboardingArea().setOnboardingChecklistHidden(true);
    model.onboardingArea().setOnboardingProject("shared");
    model.selection().setSelectedSecretIDs({"shared/A"});

    model.onboardingArea().restartOnboarding();
    EXPECT_EQ(stored("onboardingState"), "inProgress");
    EXPECT_FALSE(model.onboardingArea().onboardingChecklistHidden());
    // The project from the earlier setup is forgotten, so the new run starts without one.
    EXPECT_FALSE(settings->contains("onboardingProject"));
    EXPECT_TRUE(model.onboardingArea().onboardingAskedAgain());
    EXPECT_TRUE(model.showsOnboarding());
    EXPECT_EQ(model.onboardingArea().onboardingPage(), P::welcome);
    EXPECT_TRUE(model.selection().selectedSecretIDs().empty());
    // Kind and wait describe the computer and not this run of setup, so a restart keeps them.
    EXPECT_EQ(model.onboardingArea().setupKind(), SetupKind::additionalComputer);
    EXPECT_TRUE(model.onboardingArea().awaitingSync());
}

// Each block puts one obstacle in the way, finds the state still skipped and removes the obstacle
// before the next. Otherwise an earlier one could hide that a later one has no effect.
TEST_F(OnboardingSetup, RestartDoesNothingWhileSetupShowsWorkIsOpenOrARestoreWaits) {
    settings->setText("onboardingState", "skipped");
    auto& model = loadedModel();
    model.onboardingArea().setShowsOnboarding(true);
    model.onboardingArea().restartOnboarding();
    EXPECT_EQ(model.onboardingArea().onboardingState(), OnboardingState::skipped);

    model.onboardingArea().setShowsOnboarding(false);
    model.selection().setDetailHasUnsavedChanges(true);
    model.onboardingArea().restartOnboarding();
    EXPECT_EQ(model.onboardingArea().onboardingState(), OnboardingState::skipped);
    model.selection().setDetailHasUnsavedChanges(false);

    model.sheets().setShowingTurnOnBackups(true);
    model.onboardingArea().restartOnboarding();
    EXPECT_EQ(model.onboardingArea().onboardingState(), OnboardingState::skipped);
    EXPECT_FALSE(model.showsOnboarding());
    model.sheets().setShowingTurnOnBackups(false);

    // A restore from Recently Deleted waits for the answer about a name that is taken again.
    model.deletionArea().setPendingRestoreConflicts(
        {RestoreConflict{.id = QUuid::createUuid(), .entry = {}, .suggestedName = "A 2"}});
    model.onboardingArea().restartOnboarding();
    EXPECT_EQ(model.onboardingArea().onboardingState(), OnboardingState::skipped);
    EXPECT_FALSE(model.showsOnboarding());
    model.deletionArea().setPendingRestoreConflicts({});
    model.onboardingArea().restartOnboarding();
    EXPECT_TRUE(model.showsOnboarding()) << "nothing else held it back";
}

TEST_F(OnboardingSetup, SkipWaitsForTheSetupChoiceAndFinishAlwaysFinishes) {
    addSecret("shared", "TOKEN");
    auto& model = loadedModel();
    // No kind has been chosen yet, and skipping is refused until that question is answered.
    ASSERT_TRUE(model.onboardingArea().setupChoicePending());
    model.onboardingArea().skipOnboarding();
    EXPECT_EQ(model.onboardingArea().onboardingState(), OnboardingState::inProgress);
    EXPECT_TRUE(model.showsOnboarding());

    model.onboardingArea().setOnboardingProject("shared");
    model.onboardingArea().setOnboardingAskedAgain(true);
    // Finishing doesn't depend on the choice. It also clears the remembered project and the
    // asked-again flag.
    model.onboardingArea().finishOnboarding();
    EXPECT_EQ(stored("onboardingState"), "finished");
    EXPECT_FALSE(settings->contains("onboardingProject"));
    EXPECT_FALSE(model.onboardingArea().onboardingAskedAgain());
    EXPECT_FALSE(model.showsOnboarding());

    // Setup is put back in progress so that skipping can be tried again, this time with the choice
    // made.
    model.onboardingArea().setOnboardingState(OnboardingState::inProgress);
    model.onboardingArea().chooseSetupKind(SetupKind::firstComputer);
    model.onboardingArea().skipOnboarding();
    EXPECT_EQ(stored("onboardingState"), "skipped");
}

TEST_F(OnboardingSetup, CreatingTheOnboardingProjectSelectsAndRemembersIt) {
    auto& model = loadedModel();
    // The spaces around the name are trimmed before the project is made, so "  payments " becomes
    // "payments".
    model.onboardingArea().setOnboardingProjectName("  payments ");
    EXPECT_TRUE(model.onboardingArea().createOnboardingProject());
    EXPECT_EQ(model.onboardingArea().onboardingProject(), "payments");
    EXPECT_EQ(stored("onboardingProject"), "payments");
    EXPECT_EQ(model.selection().selectedProject(), "payments");
    EXPECT_EQ(model.onboardingArea().validOnboardingProject(), "payments");

    // A failure keeps the project chosen before.
    model.onboardingArea().setOnboardingProjectName("payments");
    // The project exists by now, so making it again fails, and the failure must not clear the
    // choice made before.
    EXPECT_FALSE(model.onboardingArea().createOnboardingProject());
    EXPECT_EQ(model.onboardingArea().onboardingProject(), "payments");
}

// A name that can't be a project is answered by the field, not by the window's alert: the
// sentence stays until the name is edited, another page shows or a project is made.
TEST_F(OnboardingSetup, AProjectThatCantBeMadeIsExplainedByTheFieldNotAnAlert) {
    addProject("payments");
    auto& model = loadedModel();
    model.onboardingArea().chooseSetupKind(SetupKind::firstComputer);
    model.onboardingArea().setOnboardingPage(OnboardingPage::secrets);
    // The second sentence quotes the name without its spaces, so trimming comes before the check.
    // The third name is valid and fails only because the project exists.
    const std::pair<std::string, std::string> cases[] = {
        {"My App", "\"My App\" isn't a valid name."},
        {" list ", "\"list\" isn't a valid name."},
        {"payments", "A project named payments already exists."},
    };
    for (const auto& [name, sentence] : cases) {
        SCOPED_TRACE(name);
        model.onboardingArea().setOnboardingProjectName(name);
        EXPECT_FALSE(model.onboardingArea().createOnboardingProject());
        EXPECT_EQ(model.onboardingArea().onboardingProjectFailure(), sentence);
        // The alert is read only when the expectation fails, and then there is one to read.
        EXPECT_FALSE(model.alert()) << model.alert()->title << ": " << model.alert()->message;
        EXPECT_FALSE(model.onboardingArea().onboardingProject());
    }

    // Another spelling counts as an edit and clears the sentence, but it can't be made into a
    // project either, which gives the next step a sentence to clear.
    model.onboardingArea().setOnboardingProjectName("Payments");
    EXPECT_FALSE(model.onboardingArea().onboardingProjectFailure()) << "editing clears it";
    EXPECT_FALSE(model.onboardingArea().createOnboardingProject());
    ASSERT_TRUE(model.onboardingArea().onboardingProjectFailure());
    model.onboardingArea().nextOnboardingPage();
    EXPECT_FALSE(model.onboardingArea().onboardingProjectFailure()) << "another page clears it";
    // Back to the secrets page for the steps that follow.
    model.onboardingArea().previousOnboardingPage();

    // The same name again leaves the sentence in place until a project is made.
    model.onboardingArea().setOnboardingProjectName("My App");
    EXPECT_FALSE(model.onboardingArea().createOnboardingProject());
    // Assigning an equal name isn't an edit, so the sentence stays. Clearing it here would lose
    // the explanation while the bad name is still in the field.
    model.onboardingArea().setOnboardingProjectName("My App");
    EXPECT_TRUE(model.onboardingArea().onboardingProjectFailure());
    model.onboardingArea().setOnboardingProjectName("my-app");
    EXPECT_TRUE(model.onboardingArea().createOnboardingProject());
    EXPECT_FALSE(model.onboardingArea().onboardingProjectFailure());
    EXPECT_EQ(model.onboardingArea().onboardingProject(), "my-app");
}

TEST_F(OnboardingSetup, OnboardingSheetsOpenForAValidProjectOnly) {
    addProject("web");
    auto& model = loadedModel();
    model.onboardingArea().chooseSetupKind(SetupKind::firstComputer);

    // With no project chosen the call does nothing and raises no alert.
    model.onboardingArea().addSecretFromOnboarding();
    EXPECT_FALSE(model.sheets().showingAddSecret());
    EXPECT_FALSE(model.alert());

    // A remembered project that isn't in the library counts as none, so the import stays closed
    // too.
    model.onboardingArea().setOnboardingProject("gone");
    model.onboardingArea().importFromOnboarding();
    EXPECT_FALSE(model.importArea().showingImport());

    model.onboardingArea().setOnboardingProject("web");
    // With a valid project the call selects it as well as opening the sheet, so the secret goes
    // where setup says.
    model.onboardingArea().addSecretFromOnboarding();
    EXPECT_TRUE(model.sheets().showingAddSecret());
    EXPECT_EQ(model.selection().selectedProject(), "web");
    EXPECT_EQ(model.sheets().addSecretProject(), "web");

    // An open sheet is open work.
    model.onboardingArea().importFromOnboarding();
    EXPECT_FALSE(model.importArea().showingImport());
    model.sheets().setShowingAddSecret(false);
    // The same call succeeds once the other sheet is closed, so it was the open sheet that blocked
    // it.
    model.onboardingArea().importFromOnboarding();
    EXPECT_TRUE(model.importArea().showingImport());
    EXPECT_EQ(model.importArea().importProject(), "web");
}

TEST_F(OnboardingSetup, OnboardingSheetsRefuseWhileChangesArePaused) {
    auto& model = loadedModel();
    // The shared project exists without being added, so the refusal below comes from the pause and
    // not from an invalid project.
    model.onboardingArea().setOnboardingProject("shared");
    model.onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
    model.onboardingArea().addSecretFromOnboarding();
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Changes are paused");
    EXPECT_FALSE(model.sheets().showingAddSecret());
}

TEST_F(OnboardingSetup, ListCommandNamesTheFirstProjectThatHoldsASecret) {
    addProject("api");
    addProject("web");
    auto& model = loadedModel();
    // Projects without secrets are passed over. Two exist here and neither is named.
    EXPECT_EQ(model.onboardingArea().onboardingListCommand(), "kelto list");
    addSecret("web", "TOKEN");
    model.reload();
    EXPECT_EQ(model.onboardingArea().onboardingListCommand(), "kelto list web");
    addSecret("shared", "SHARED_TOKEN");
    model.reload();
    // The shared project comes first in the library, so its new secret puts it ahead of web.
    EXPECT_EQ(model.onboardingArea().onboardingListCommand(), "kelto list shared");
}

TEST_F(OnboardingSetup, EverythingsHereNeedsACompleteLoadAndSurvivesARestart) {
    auto& model = loadedModel();
    model.onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
    ASSERT_TRUE(model.onboardingArea().awaitingSync());

    // Set up after the first load, so that the latest load is the incomplete one when the arrivals
    // are confirmed.
    store->fail(StoreOp::listProjects, std::make_exception_ptr(StoreError::unavailable("locked")),
                1);
    model.reload();
    model.onboardingArea().confirmArrivals();
    // After a failed load the library may lack secrets that did arrive, so confirming is ignored
    // and the wait goes on.
    EXPECT_TRUE(model.onboardingArea().awaitingSync());
    EXPECT_EQ(settings->value("awaitingSync").toString(), "true");

    model.reload();
    model.onboardingArea().confirmArrivals();
    EXPECT_FALSE(model.onboardingArea().awaitingSync());

    restartSettings();
    // The model is only built, not loaded, so the answer comes from the settings alone.
    EXPECT_FALSE(makeModel().onboardingArea().awaitingSync());
}

// Each question the main window may be asking keeps it open beside setup until it is answered.
TEST_F(OnboardingSetup, PendingDecisions) {
    auto& model = loadedModel();
    // Each entry can raise its question and take it back, which lets one loop check both
    // directions.
    const std::vector<std::pair<const char*, std::function<void(bool)>>> questions = {
        {"a delete",
         [&](bool on) {
             // An empty list is still a pending delete, because it is the optional having a value
             // that counts. Restore conflicts have no optional around them, so that entry needs
             // one real element.
             model.deletionArea().setPendingDelete(on ? std::optional(std::vector<SecretSummary>{})
                                                      : std::nullopt);
         }},
        {"a navigation past unsaved changes",
         [&](bool on) {
             model.selection().setPendingNavigation(on ? std::optional(Navigation{})
                                                       : std::nullopt);
         }},
        {"a move onto names the project has",
         [&](bool on) {
             model.movingArea().setPendingMove(on ? std::optional(PendingMove{}) : std::nullopt);
         }},
        {"a restore onto a name in use",
         [&](bool on) {
             model.deletionArea().setPendingRestoreConflicts(
                 on ? std::vector<RestoreConflict>{RestoreConflict{}}
                    : std::vector<RestoreConflict>{});
         }},
    };
    EXPECT_FALSE(model.hasPendingDecision());
    for (const auto& [what, ask] : questions) {
        ask(true);
        EXPECT_TRUE(model.hasPendingDecision()) << what;
        // Taking the question back keeps it from hiding that the next one has no effect of its
        // own.
        ask(false);
        EXPECT_FALSE(model.hasPendingDecision()) << what;
    }
}

} // namespace
} // namespace orrindel::testing
