/*
 * Covers perform, the frame around a change to the store. It checks for the pause first, then runs
 * the body, turns what the body throws into an alert, reloads the library and returns an outcome
 * that carries the alert it put up. Reloading and telling the backup controller happen after a
 * failed body too, as it may have changed something before it threw.
 */
#include "tests/app/support/ModelFixture.h"

#include "app/loading/LibraryModel.h"
#include "app/model/Refusal.h"
#include "app/onboarding/OnboardingModel.h"
#include "core/store/StoreError.h"

namespace orrindel::testing {
namespace {

using testsupport::StoreOp;

class AppModelFrame : public ModelFixture {};

TEST_F(AppModelFrame, ABodyThatRunsThroughReloads) {
    auto& model = loadedModel();
    // The body only writes to the store. The new project appears in the library because perform
    // reloads, with no load asked for here.
    EXPECT_EQ(model.perform([&] { model.store().createProject("web"); }),
              OperationOutcome::success());
    EXPECT_EQ(model.library().projects(), (std::vector<std::string>{"shared", "web"}));
    EXPECT_FALSE(model.alert());
}

TEST_F(AppModelFrame, ARefusalKeepsItsTitleAndStillReloads) {
    auto& model = loadedModel();
    const OperationOutcome outcome =
        model.perform([] { throw Refusal("Not saved", "Someone else changed it."); });
    EXPECT_FALSE(outcome.done);
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Not saved");
    EXPECT_EQ(model.alert()->message, "Someone else changed it.");
    EXPECT_EQ(outcome.alert, model.alert()) << "the outcome carries the alert it put up";
    // The one listing is the reload after the refusal; the load done by the fixture is not
    // counted.
    EXPECT_EQ(store->count(StoreOp::listProjects), 1);
}

TEST_F(AppModelFrame, AStoreErrorIsSomethingWentWrongWithItsSentence) {
    auto& model = loadedModel();
    EXPECT_FALSE(model.perform([&] { model.store().createProject("shared"); }).done);
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Something went wrong");
    EXPECT_EQ(model.alert()->message, "A project named shared already exists.");
}

TEST_F(AppModelFrame, TwoEqualFailuresAreTwoAlerts) {
    auto& model = loadedModel();
    model.perform([] { throw StoreError::secretExists("A"); });
    // Copied, because the next failure replaces the model's alert. The messages are equal, so only
    // the ID tells the two apart.
    const auto first = *model.alert();
    model.perform([] { throw StoreError::secretExists("A"); });
    EXPECT_NE(model.alert()->id, first.id);
    EXPECT_EQ(model.alert()->message, first.message);
}

TEST_F(AppModelFrame, WhilePausedNothingRunsAndTheShownAlertStays) {
    auto& model = loadedModel();
    model.onboardingArea().setAwaitingSync(true);
    int bodies = 0;
    const OperationOutcome refused = model.perform([&] { ++bodies; });
    EXPECT_FALSE(refused.done);
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(refused.alert, model.alert());
    EXPECT_EQ(model.alert()->title, "Changes are paused");
    EXPECT_EQ(model.alert()->message,
              "This computer is waiting for your secrets from your other computer. Changes are "
              "paused until you confirm everything has arrived.");

    // An alert already showing must survive. The refusal then hands back an outcome without an
    // alert, and the body still does not run.
    const auto shown = AppAlert::make("Earlier", "An earlier alert.");
    model.setAlert(shown);
    EXPECT_EQ(model.perform([&] { ++bodies; }), OperationOutcome::stopped(std::nullopt))
        << "a refusal while another alert is up puts up none";
    EXPECT_EQ(bodies, 0);
    EXPECT_EQ(store->calls(), 0) << "no reload while paused";
    EXPECT_EQ(model.alert(), shown);
}

TEST_F(AppModelFrame, TheBackupControllerIsToldOfEveryChangeAlsoAFailedOne) {
    auto& model = loadedModel();
    auto controller = makeBackupController();
    model.setBackups(controller.get());
    // The change mark reads the backup key's item first.
    auto keyReads = [&] {
        int n = 0;
        for (const auto& call : store->log())
            n += call.op == StoreOp::rawItem && call.project == store->backupKeyService();
        return n;
    };
    // Read after the controller is attached, so the two added reads are one for each perform, the
    // successful and the failing one.
    const int before = keyReads();
    model.perform([] {});
    model.perform([] { throw StoreError::secretExists("A"); });
    EXPECT_EQ(keyReads(), before + 2);
}

} // namespace
} // namespace orrindel::testing
