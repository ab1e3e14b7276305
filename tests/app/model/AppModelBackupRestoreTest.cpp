/*
 * Tests that a secret deleted after a backup comes back through the model's restore, and when the
 * model refuses instead. The fixture prepares a snapshot, a comparison and a selection, and
 * restore hands these to the model and collects the answer from its callback. The restore tests
 * lose the secret before loading the model, so finding it afterwards is the work of the restore.
 * The last test turns to the backup controller, whose key changes depend on the model's paused
 * state.
 */
#include "tests/app/support/ModelFixture.h"

#include "app/model/Refusal.h"
#include "app/onboarding/OnboardingModel.h"
#include "core/backup/BackupRestore.h"
#include "core/backup/BackupSnapshot.h"

#include <QTest>

namespace orrindel::testing {
namespace {

class AppModelBackupRestore : public ModelFixture {
  public:
    AppModelBackupRestore() { setupDoneBefore(); }
    // A snapshot holding web/A, after which A is deleted from the store.
    void backUpThenLose() {
        // The order matters: the snapshot is taken while A exists, and the comparison only after
        // the deletion, so the two sides differ by A. Comparing earlier would leave nothing to
        // restore.
        addSecret("web", "A");
        snapshot = BackupSnapshot::make(*memory, "computer", "1.0", clock->now());
        memory->deleteSecret("web", "A");
        comparison = BackupRestore::compare(snapshot, *memory);
        // The selection takes record ids, not account names, so the id has to be looked up in the
        // snapshot.
        for (const auto& record : snapshot.records)
            if (record.account == "A")
                selection.insert(record.id());
    }
    // The result stays empty if the callback has not run when restoreFromBackup returns, so
    // callers' checks on it also prove an immediate answer. The callback writes to a local
    // variable, so use this only where no later answer can come.
    std::optional<Result<BackupRestore::Outcome>> restore(AppModel& model) {
        std::optional<Result<BackupRestore::Outcome>> out;
        model.restoreFromBackup(snapshot, comparison, selection,
                                [&](Result<BackupRestore::Outcome> r) { out.emplace(r); });
        return out;
    }
    BackupSnapshot snapshot;
    BackupComparison comparison;
    std::set<std::string> selection;
};

// Setup runs and this computer has not been told whether it is the first one.
TEST_F(AppModelBackupRestore, WhilePausedItThrowsWithoutTouchingTheStoreOrTheAlert) {
    backUpThenLose();
    settings->setText("onboardingState", "inProgress");
    auto& model = loadedModel();
    ASSERT_TRUE(model.onboardingArea().restoresArePaused());
    auto out = restore(model);
    ASSERT_TRUE(out);
    ASSERT_FALSE(out->ok());
    try {
        // get() throws the stored failure, which is how the refusal's title is reached.
        out->get();
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.title(), "Changes are paused");
    }
    // The refusal reaches the caller through the callback alone.
    EXPECT_EQ(store->calls(), 0);
    EXPECT_FALSE(model.alert());
}

// An additional computer's secrets arrive in a backup of the other one, so the wait for them
// leaves restoring open while every other change stays paused.
TEST_F(AppModelBackupRestore, WhileWaitingForTheSecretsARestoreBringsThem) {
    backUpThenLose();
    auto& model = loadedModel();
    model.onboardingArea().setAwaitingSync(true);
    // Proves the pause is in force, so the success below is an exception made for restoring.
    ASSERT_TRUE(model.changesArePaused());
    auto out = restore(model);
    ASSERT_TRUE(out && out->ok());
    EXPECT_EQ(toString(memory->secret("web", "A")->value), "value of A");
    EXPECT_NO_FATAL_FAILURE(summary("web/A"));
    // Getting one secret back does not end the wait for the rest.
    EXPECT_TRUE(model.onboardingArea().awaitingSync());
}

TEST_F(AppModelBackupRestore, WithoutAControllerItRestoresAndReloads) {
    backUpThenLose();
    auto& model = loadedModel();
    auto out = restore(model);
    ASSERT_TRUE(out && out->ok());
    // The selection holds just A's id, so exactly one record is restored.
    EXPECT_EQ(out->get().restored.size(), 1u);
    EXPECT_EQ(toString(memory->secret("web", "A")->value), "value of A");
    EXPECT_NO_FATAL_FAILURE(summary("web/A"));
}

TEST_F(AppModelBackupRestore, WithAControllerItWaitsForItsRestoreThenReloads) {
    backUpThenLose();
    auto& model = loadedModel();
    auto controller = makeBackupController();
    model.setBackups(controller.get());
    // Declared here instead of using restore, because the answer may come after the call returns
    // and this variable must still exist then.
    std::optional<Result<BackupRestore::Outcome>> out;
    model.restoreFromBackup(snapshot, comparison, selection,
                            [&](Result<BackupRestore::Outcome> r) { out.emplace(r); });
    // Keeps the event loop running for up to 60,000 ms, and stops as soon as the callback has
    // filled the result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return out.has_value(); }, 60'000));
    ASSERT_TRUE(out->ok());
    EXPECT_EQ(toString(memory->secret("web", "A")->value), "value of A");
    EXPECT_NO_FATAL_FAILURE(summary("web/A"));
}

// The backup controller asks the model before it changes the backup key.
TEST_F(AppModelBackupRestore, KeyChangesWaitWhileChangesArePausedAndOnceTheModelIsGone) {
    auto controller = makeBackupController();
    // Returns the kind of error turnOn reports. The testFailed at the end is a kind no expectation
    // below uses, so a call that reports no error shows up as a mismatch.
    auto turnOn = [&] {
        std::optional<Result<void>> out;
        // Two different passwords: refused before anything is written either way.
        controller->turnOn("a long enough password", "another long password", home(),
                           [&](Result<void> r) { out.emplace(r); });
        EXPECT_TRUE(out);
        try {
            out->get();
        } catch (const BackupControllerError& error) {
            return error.kind();
        }
        return BackupControllerError::Case::testFailed;
    };
    auto& model = loadedModel();
    model.setBackups(controller.get());
    EXPECT_EQ(turnOn(), BackupControllerError::Case::passwordsDiffer);
    model.onboardingArea().setAwaitingSync(true);
    // The passwords still differ, yet the pause is reported, so it is checked before they are
    // compared.
    EXPECT_EQ(turnOn(), BackupControllerError::Case::waitingForSync);
    model.onboardingArea().setAwaitingSync(false);
    EXPECT_EQ(turnOn(), BackupControllerError::Case::passwordsDiffer);
    // The local reference hides the fixture's member of the same name, hence this->. The reference
    // must not be used after the reset. The controller outlives the model here and answers as if
    // changes were paused.
    this->model.reset();
    EXPECT_EQ(turnOn(), BackupControllerError::Case::waitingForSync);
}

} // namespace
} // namespace orrindel::testing
