/*
 * Checks that the callback from refusesKeyChangesOf reads the model's two pause states afresh at
 * each call and refuses once the model is destroyed.
 */
#include "app/backups/ChangeRecorder.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

struct FakeModel : ChangePause {
    bool waiting = false;
    bool choosing = false;
    bool awaitingSync() const override { return waiting; }
    bool setupChoicePending() const override { return choosing; }
};

TEST(ChangeRecorder, KeyChangesWaitWhileChangesArePausedOrTheModelIsGone) {
    auto model = std::make_shared<FakeModel>();
    const auto refuses = refusesKeyChangesOf(model);
    EXPECT_FALSE(refuses());
    model->waiting = true;
    EXPECT_TRUE(refuses());
    model->waiting = false;
    model->choosing = true;
    EXPECT_TRUE(refuses());
    model->choosing = false;
    EXPECT_FALSE(refuses());
    // Drops the only owning pointer. Both states are false by now, so the refusal can come only
    // from the model being gone, which also shows that the callback doesn't keep it alive.
    model.reset();
    EXPECT_TRUE(refuses());
}

} // namespace
} // namespace orrindel
