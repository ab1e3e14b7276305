/*
 * Tests how a computer waits for secrets from another one: the polling that reloads the library,
 * the pause on changes meanwhile, and the summary of what has arrived. Time comes from the
 * fixture's scheduler, which the tests move by hand, so a poll happens inside advance and nowhere
 * else. Reloads are counted at the store, and failures are injected there for single calls. The
 * active state alone does not start or cancel polling; updateArrivalPolling or a change of the
 * wait does.
 */
#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "tests/app/support/ModelFixture.h"

namespace orrindel::testing {
namespace {

using testsupport::StoreOp;

class OnboardingSyncWait : public ModelFixture {
  protected:
    // A waiting computer whose application is active, polling started by the launch work.
    AppModel& waitingModel() {
        // The wait is stored before the model is made, so the model finds it in the settings as
        // after a restart.
        settings->setBoolean("awaitingSync", true);
        auto& model = loadedModel();
        model.onboardingArea().setAppActive(true);
        model.onboardingArea().updateArrivalPolling();
        return model;
    }
    // A reload lists the projects once, so this count stands for reloads. The tests expect it to
    // be 0 right after waitingModel, which leaves the polls alone to raise it.
    int reloads() const { return store->count(StoreOp::listProjects); }
};

TEST_F(OnboardingSyncWait, TheFirstArrivalPollReloadsExactlyOneIntervalAfterTheStart) {
    waitingModel();
    // 14.999 plus 0.001 reaches the interval of 15 exactly, so a poll that came early or late
    // would show in one of the two counts.
    scheduler->advance(14.999);
    EXPECT_EQ(reloads(), 0);
    scheduler->advance(0.001);
    EXPECT_EQ(reloads(), 1);
    scheduler->advance(15);
    EXPECT_EQ(reloads(), 2);
}

TEST_F(OnboardingSyncWait, APollWhileAnAlertShowsSkipsItsCycle) {
    auto& model = waitingModel();
    model.setAlert(AppAlert::make("Up", "An alert."));
    scheduler->advance(15);
    EXPECT_EQ(reloads(), 0);
    // Taking the alert down does not make up for the skipped poll at 15; the reload comes with the
    // next one, at 30.
    model.setAlert(std::nullopt);
    scheduler->advance(15);
    EXPECT_EQ(reloads(), 1);
}

TEST_F(OnboardingSyncWait, PollingStopsWhenTheApplicationIsInactiveAndStartsAgain) {
    auto& model = waitingModel();
    model.onboardingArea().setAppActive(false);
    model.onboardingArea().updateArrivalPolling();
    EXPECT_FALSE(model.onboardingArea().hasArrivalPolling());
    // 60 covers four intervals, so a task left running would have had four chances to reload.
    scheduler->advance(60);
    EXPECT_EQ(reloads(), 0);

    model.onboardingArea().setAppActive(true);
    model.onboardingArea().updateArrivalPolling();
    scheduler->advance(15);
    EXPECT_EQ(reloads(), 1);
}

// The task ends by itself when it finds the application inactive; a later start must not take
// the ended task for a running one.
TEST_F(OnboardingSyncWait, ATaskThatEndedByItselfDoesNotBlockANewOne) {
    auto& model = waitingModel();
    model.onboardingArea().setAppActive(false); // no update: the task finds out on its next wake
    scheduler->advance(15);
    EXPECT_FALSE(model.onboardingArea().hasArrivalPolling());
    // The ended task has left no further wake behind in the scheduler.
    EXPECT_EQ(scheduler->pending(), 0);

    model.onboardingArea().setAppActive(true);
    model.onboardingArea().updateArrivalPolling();
    EXPECT_TRUE(model.onboardingArea().hasArrivalPolling());
    scheduler->advance(15);
    EXPECT_EQ(reloads(), 1);
}

TEST_F(OnboardingSyncWait, EndingTheWaitCancelsThePolling) {
    auto& model = waitingModel();
    // Ending the wait cancels the task by itself, with no call to updateArrivalPolling, and stores
    // the new value.
    model.onboardingArea().setAwaitingSync(false);
    EXPECT_FALSE(model.onboardingArea().hasArrivalPolling());
    scheduler->advance(60);
    EXPECT_EQ(reloads(), 0);
    EXPECT_FALSE(settings->boolean("awaitingSync"));
}

TEST_F(OnboardingSyncWait, AssigningTheSameWaitStillWritesAndUpdatesThePolling) {
    auto& model = loadedModel();
    model.onboardingArea().setAwaitingSync(false);
    int writes = 0;
    // Connected after the first assignment, so that one isn't counted. The comparison adds 1 for
    // the wait's key and 0 for another key.
    QObject::connect(settings.get(), &SettingsStore::changed,
                     [&](const QString& key) { writes += key == "awaitingSync"; });
    model.onboardingArea().setAwaitingSync(false);
    EXPECT_EQ(writes, 1);
    model.onboardingArea().setAppActive(true);
    model.onboardingArea().setAwaitingSync(true);
    model.onboardingArea().setAwaitingSync(true);
    // One write from the repeated false and two from the repeated true make 3.
    EXPECT_EQ(writes, 3);
    EXPECT_TRUE(model.onboardingArea().hasArrivalPolling());
    EXPECT_EQ(scheduler->pending(), 1) << "one task only";
}

TEST_F(OnboardingSyncWait, DestroyingTheModelEndsItsPolling) {
    waitingModel();
    // The scheduler and the store outlive the model, so a task still scheduled would run in the
    // advance below and be counted.
    model.reset();
    scheduler->advance(60);
    EXPECT_EQ(reloads(), 0);
}

TEST_F(OnboardingSyncWait, SetupChoicePausesUntilAnEmptyStoreHasBeenRead) {
    settings->setText("onboardingState", "inProgress");
    auto& model = makeModel();
    EXPECT_TRUE(model.changesArePaused()) << "before the first load";

    // The last argument limits the failure to one call, so the second reload succeeds. A failed
    // read must not pass for an empty store.
    store->fail(StoreOp::listProjects, std::make_exception_ptr(std::runtime_error("x")), 1);
    model.reload();
    EXPECT_TRUE(model.changesArePaused()) << "after a failed load";

    model.reload();
    EXPECT_EQ(model.library().lastLoadResult(), LoadResult::complete);
    EXPECT_FALSE(model.changesArePaused()) << "after a complete load of an empty store";
}

// With setup in progress and no kind chosen, a store that holds something keeps changes paused
// until a kind is set. A deleted secret counts as content too.
TEST_F(OnboardingSyncWait, SetupChoicePausesWithAnythingInTheStore) {
    settings->setText("onboardingState", "inProgress");
    struct Case {
        const char* what;
        std::function<void(ModelFixture&)> fill;
    };
    const Case cases[] = {
        {"a secret", [](ModelFixture& f) { f.addSecret("shared", "A"); }},
        {"a project", [](ModelFixture& f) { f.addProject("web"); }},
        {"a Recently Deleted entry",
         [](ModelFixture& f) {
             f.addSecret("shared", "A");
             SafeStore{f.memory, [] { return Date{1}; }}.deleteSecret("shared", "A");
         }},
    };
    for (const auto& c : cases) {
        // New stores for each case; otherwise the secret from the first case would still be there
        // and the later cases would prove nothing.
        memory = std::make_shared<InMemoryStore>();
        store = std::make_shared<testsupport::FaultyStore>(memory);
        c.fill(*this);
        auto& model = loadedModel();
        EXPECT_EQ(model.library().lastLoadResult(), LoadResult::complete) << c.what;
        EXPECT_FALSE(model.onboardingArea().storeIsEmpty()) << c.what;
        EXPECT_TRUE(model.changesArePaused()) << c.what;
        model.onboardingArea().setSetupKind(SetupKind::firstComputer);
        EXPECT_FALSE(model.changesArePaused()) << c.what;
        // The settings, unlike the stores, are shared by the cases, so the choice is taken back
        // for the next one to begin without a kind.
        model.onboardingArea().setSetupKind(std::nullopt);
    }
}

TEST_F(OnboardingSyncWait, ChoosingTheAdditionalKindStartsTheWait) {
    auto& model = loadedModel();
    // Polling needs an active application, so this comes before the choice that starts the wait.
    model.onboardingArea().setAppActive(true);
    model.onboardingArea().setOnboardingAskedAgain(true);
    model.onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
    EXPECT_EQ(model.onboardingArea().setupKind(), SetupKind::additionalComputer);
    EXPECT_EQ(settings->text("setupKind"), "additionalMac");
    EXPECT_TRUE(model.onboardingArea().awaitingSync());
    EXPECT_TRUE(model.onboardingArea().hasArrivalPolling());
    EXPECT_FALSE(model.onboardingArea().onboardingAskedAgain());

    // Choosing the first kind keeps a waiting computer waiting.
    model.onboardingArea().chooseSetupKind(SetupKind::firstComputer);
    EXPECT_TRUE(model.onboardingArea().awaitingSync());
    EXPECT_TRUE(model.changesArePaused());
}

TEST_F(OnboardingSyncWait, ChoosingAKindOnTheShownWelcomePageAdvances) {
    auto& model = loadedModel();
    // The first load of an empty store shows setup; start with it closed.
    model.onboardingArea().setShowsOnboarding(false);
    // Choosing turns the page when setup is shown and stands on welcome. The three calls cover
    // setup closed, setup on welcome, and setup already on kelto.
    model.onboardingArea().chooseSetupKind(SetupKind::firstComputer);
    EXPECT_EQ(model.onboardingArea().onboardingPage(), OnboardingPage::welcome)
        << "setup not shown";
    model.onboardingArea().setShowsOnboarding(true);
    model.onboardingArea().chooseSetupKind(SetupKind::firstComputer);
    EXPECT_EQ(model.onboardingArea().onboardingPage(), OnboardingPage::kelto);
    model.onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
    EXPECT_EQ(model.onboardingArea().onboardingPage(), OnboardingPage::kelto)
        << "only from the welcome page";
}

TEST_F(OnboardingSyncWait, ArrivalSummaryListsWhatHasArrived) {
    addProject("web");
    addProject("api");
    auto& model = makeModel();
    EXPECT_FALSE(model.onboardingArea().arrivalSummary()) << "before a complete load";
    model.reload();
    auto summary = model.onboardingArea().arrivalSummary();
    ASSERT_TRUE(summary);
    // "web" was added first but "api" leads, since the projects are listed by name. Without shared
    // secrets there is no "shared" entry.
    EXPECT_EQ(summary->projects, (std::vector<ArrivalSummary::Project>{{"api", 0}, {"web", 0}}));
    EXPECT_EQ(summary->secretCount, 0);
    EXPECT_FALSE(summary->backupKeyArrived);

    addSecret("shared", "A");
    addSecret("web", "B");
    model.reload();
    summary = model.onboardingArea().arrivalSummary();
    // "shared" comes ahead of the names in order, and the counts 1, 0 and 1 add up to the 2 below.
    EXPECT_EQ(summary->projects,
              (std::vector<ArrivalSummary::Project>{{"shared", 1}, {"api", 0}, {"web", 1}}));
    EXPECT_EQ(summary->secretCount, 2);

    // A failed load takes the summary away again, although an earlier load was complete.
    store->fail(StoreOp::listProjects, std::make_exception_ptr(std::runtime_error("x")), 1);
    model.reload();
    EXPECT_FALSE(model.onboardingArea().arrivalSummary());
}

TEST_F(OnboardingSyncWait, ABackupKeyFromTheOtherComputerShowsAfterACheck) {
    auto& model = loadedModel();
    auto controller = makeBackupController();
    model.setBackups(controller.get());
    EXPECT_EQ(model.onboardingArea().arrivalSummary()->backupKeyArrived, false);

    // The key's item is put into the store directly, as if it had been synced here;
    // checkForArrivals has to notice it.
    memory->addRawItem({memory->backupKeyService(), "current", std::nullopt, toBytes("{}"), {}});
    model.onboardingArea().checkForArrivals();
    EXPECT_EQ(model.onboardingArea().arrivalSummary()->backupKeyArrived, true);

    // A failing read leaves the key's state as it was.
    memory->deleteRawItem(memory->backupKeyService(), "current");
    // The key has just been deleted, so a read that worked would now give false. Still seeing true
    // shows that the error left the earlier answer alone.
    store->fail(StoreOp::rawItem, memory->backupKeyService(),
                std::make_exception_ptr(std::runtime_error("locked")), 1);
    model.onboardingArea().checkForArrivals();
    EXPECT_EQ(model.onboardingArea().arrivalSummary()->backupKeyArrived, true);
}

TEST_F(OnboardingSyncWait, ThePauseRefusalLeavesAnAlertThatIsUp) {
    auto& model = loadedModel();
    model.onboardingArea().setAwaitingSync(true);
    const auto shown = AppAlert::make("Earlier", "An earlier alert.");
    model.setAlert(shown);
    // The change is refused all the same; just the alert about the pause gives way to the one
    // already shown.
    EXPECT_TRUE(model.refuseWhilePaused());
    EXPECT_EQ(model.alert(), shown);
}

} // namespace
} // namespace orrindel::testing
