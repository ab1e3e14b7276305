/*
 * Checks moving and copying secrets between projects, from the first request to the alert at the
 * end. A request that finds names taken in the target writes nothing and leaves a pending move;
 * the answer sends the same request again with the ids of the clashes it was asked about and
 * whether to skip or replace them. The tests look at three places afterwards: the secrets in the
 * memory store, the values kept in Recently Deleted, and the model's alert and selection. Faults
 * set on the store in front stop a move partway.
 */
#include "app/moving/MovingModel.h"

#include "app/onboarding/OnboardingModel.h"
#include "core/store/StoreError.h"
#include "tests/app/support/ModelFixture.h"

#include <QSignalSpy>

namespace orrindel::testing {
namespace {

using testsupport::StoreCall;
using testsupport::StoreOp;

// Changes made through memory go around the counted store, so a test can prepare data, or play
// another program, without adding to writes().
class MovingArea : public ModelFixture {
  public:
    MovingArea() { setupDoneBefore(); }
    void addAt(const std::string& project, const std::string& name, double position,
               const std::string& value = {}) {
        if (project != "shared" && !projectExists(project))
            memory->createProject(project);
        SecretMetadata metadata;
        metadata.position = position;
        memory->addSecret(
            {project, name, toBytes(value.empty() ? "value of " + name : value), metadata});
    }
    std::optional<Secret> stored(const std::string& project, const std::string& name) {
        return memory->secret(project, name);
    }
    std::vector<std::string> deleted() {
        std::vector<std::string> names;
        for (const auto& entry : model->safe().recentlyDeleted())
            names.push_back(entry.project + "/" + entry.name + " " +
                            std::string(toString(entry.reason)) + " " +
                            toString(model->safe().storedValue(entry)));
        // Sorted, so the tests don't depend on the order in which entries are kept.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<SecretSummary> summaries(std::initializer_list<const char*> ids) {
        std::vector<SecretSummary> result;
        for (auto id : ids)
            result.push_back(summary(id));
        return result;
    }
    // The dialog's answer to the pending move: skip or replace its clashes.
    void answer(bool skip) {
        ASSERT_TRUE(model->movingArea().pendingMove());
        // A copy, because the next line clears the pending move that a reference would point into.
        const PendingMove pending = *model->movingArea().pendingMove();
        // Cleared before the new request, which may set a pending move of its own that has to
        // survive.
        model->movingArea().setPendingMove(std::nullopt);
        std::set<std::string> ids;
        for (const auto& clash : pending.clashes)
            ids.insert(clash.id());
        // The ids tell the model which clashes the answer covers. The first request passes nullopt
        // there, meaning that nobody has been asked yet; a clash outside the set isn't covered by
        // the answer.
        model->movingArea().requestMoveOrCopy(pending.summaries, pending.target, pending.copy, ids,
                                              skip, pending.follow);
    }
};

TEST_F(MovingArea, AClashAsksFirstThenSkipMovesTheOthersAfterTheTargetsLastPosition) {
    // 3000 is the highest position in api, so what is moved there continues at 4000 and 5000. The
    // 500 of X checks that the highest counts, not the first added.
    addAt("api", "X", 500);
    addAt("api", "A", 3000, "api's A");
    addAt("web", "A", 1);
    addAt("web", "B", 2);
    addAt("web", "C", 3);
    auto& model = loadedModel();
    QSignalSpy asked(&model.movingArea(), &MovingModel::pendingMoveChanged);
    QSignalSpy changed(&model.movingArea(), &MovingModel::changed);
    model.movingArea().requestMoveOrCopy(summaries({"web/A", "web/B", "web/C"}), "api", false,
                                         std::nullopt, std::nullopt, false);

    ASSERT_TRUE(model.movingArea().pendingMove());
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    // All three secrets wait, not just the clashing A: B and C don't move ahead of the answer.
    EXPECT_EQ(model.movingArea().pendingMove()->summaries.size(), 3u);
    ASSERT_EQ(model.movingArea().pendingMove()->clashes.size(), 1u);
    EXPECT_EQ(model.movingArea().pendingMove()->clashes[0].id(), "web/A");
    EXPECT_EQ(store->writes(), 0);

    answer(true);
    EXPECT_FALSE(model.movingArea().pendingMove());
    EXPECT_EQ(asked.count(), 2) << "the answer clears the question";
    EXPECT_FALSE(model.alert());
    EXPECT_EQ(toString(stored("api", "A")->value), "api's A");
    // Skipped, so A stays in web and the target keeps its own value.
    EXPECT_TRUE(stored("web", "A"));
    EXPECT_FALSE(stored("web", "B"));
    EXPECT_FALSE(stored("web", "C"));
    EXPECT_EQ(stored("api", "B")->metadata.position, 4000);
    EXPECT_EQ(stored("api", "C")->metadata.position, 5000);
    EXPECT_EQ(toString(stored("api", "B")->value), "value of B");
    // A plain move leaves no entry in Recently Deleted, as no value was replaced.
    EXPECT_TRUE(deleted().empty());
}

TEST_F(MovingArea, ReplacingKeepsTheReplacedValueAndForAMoveTheSource) {
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "move");
        // Each round needs a fresh store, as the move would otherwise leave its secrets and
        // deleted entries to the copy. The store in front must be rebuilt as well, since it wraps
        // the memory it was given.
        memory = std::make_shared<InMemoryStore>();
        store = std::make_shared<testsupport::FaultyStore>(memory);
        addAt("api", "A", 7000, "api's A");
        addAt("web", "A", 1, "web's A");
        auto& model = loadedModel();
        model.movingArea().requestMoveOrCopy(summaries({"web/A"}), "api", copy, std::nullopt,
                                             std::nullopt, false);
        answer(false);

        EXPECT_FALSE(model.alert());
        EXPECT_EQ(toString(stored("api", "A")->value), "web's A");
        // The new value takes the place of the old one: position 7000 stays and the 1 from web
        // isn't carried over.
        EXPECT_EQ(stored("api", "A")->metadata.position, 7000);
        EXPECT_EQ(stored("web", "A").has_value(), copy);
        std::vector<std::string> expected = {"api/A replaced api's A"};
        // Only a move removes its source, so only then is there a second entry, with the same
        // value that now stands in api.
        if (!copy)
            expected.push_back("web/A deleted web's A");
        EXPECT_EQ(deleted(), expected);
    }
}

TEST_F(MovingArea, ANameThatAppearsBeforeTheAnswerIsAskedAboutAgain) {
    addAt("api", "A", 1, "api's A");
    addAt("web", "A", 1);
    addAt("web", "B", 2);
    auto& model = loadedModel();
    model.movingArea().requestMoveOrCopy(summaries({"web/A", "web/B"}), "api", false, std::nullopt,
                                         std::nullopt, false);
    // Written behind the model's back after it asked about A alone, so the answer that follows
    // knows nothing of B.
    memory->addSecret({"api", "B", toBytes("arrived"), {}});
    answer(true);

    ASSERT_TRUE(model.movingArea().pendingMove());
    // A was answered with skip and drops out. B's clash is new, so B alone is asked about, and
    // nothing has been moved or overwritten meanwhile.
    ASSERT_EQ(model.movingArea().pendingMove()->summaries.size(), 1u);
    EXPECT_EQ(model.movingArea().pendingMove()->summaries[0].id(), "web/B");
    EXPECT_EQ(model.movingArea().pendingMove()->clashes,
              model.movingArea().pendingMove()->summaries);
    EXPECT_EQ(toString(stored("api", "B")->value), "arrived");
    EXPECT_TRUE(stored("web", "A"));
    EXPECT_TRUE(stored("web", "B"));
}

TEST_F(MovingArea, AFailureWithSeveralSecretsNamesWhatWasLeftAndAsksNothing) {
    addAt("api", "A", 1, "api's A");
    for (auto name : {"A", "B", "C", "D"})
        addAt("web", name, 1);
    auto& model = loadedModel();
    const auto locked = StoreError::unavailable("The keyring is locked.");
    // Fails only the move of C, so B, which comes before it in the list, still goes through.
    store->fail(
        [](const StoreCall& call) { return call.op == StoreOp::moveSecret && call.name == "C"; },
        std::make_exception_ptr(locked));
    // An answer that names no clash: A turns out to be taken.
    model.movingArea().requestMoveOrCopy(summaries({"web/A", "web/B", "web/C", "web/D"}), "api",
                                         false, std::set<std::string>{}, true, false);

    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Moved 2 of 4 secrets");
    EXPECT_EQ(model.alert()->message, "C couldn't be moved: " + std::string(locked.what()) +
                                          " api already has A, so it was left where it was."
                                          " D wasn't moved.");
    // A name found taken along the way is reported in the alert; it doesn't open a new question
    // once some secrets have moved.
    EXPECT_FALSE(model.movingArea().pendingMove());
    EXPECT_TRUE(stored("api", "B"));
    EXPECT_FALSE(stored("web", "B"));
    EXPECT_TRUE(stored("web", "C"));
    // D comes after the failure and isn't tried, so it is still in web.
    EXPECT_TRUE(stored("web", "D"));
    EXPECT_FALSE(stored("api", "D"));
}

TEST_F(MovingArea, AReplacingMoveWhoseOriginalStaysSaysWhereTheValueIs) {
    addAt("api", "A", 1, "api's A");
    addAt("web", "A", 1, "web's A");
    auto& model = loadedModel();
    const auto locked = StoreError::unavailable("The keyring is locked.");
    // Only deletions in web fail. The value is written to api before the source is removed, so
    // this fault strikes when the target already holds it.
    store->fail(StoreOp::deleteSecret, "web", std::make_exception_ptr(locked));
    model.movingArea().requestMoveOrCopy(summaries({"web/A"}), "api", false,
                                         std::set<std::string>{"web/A"}, false, false);

    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Moved, but the original was kept");
    EXPECT_EQ(model.alert()->message,
              "A in api now has the value moved from web. The value it replaced is in Recently "
              "Deleted. A couldn't be removed from web, so it is in both projects. Reason: " +
                  std::string(locked.what()));
    // The order of steps means that a failure halfway leaves the value in two places and never in
    // none.
    EXPECT_EQ(toString(stored("api", "A")->value), "web's A");
    EXPECT_EQ(toString(stored("web", "A")->value), "web's A");
}

TEST_F(MovingArea, RefusalsBeforeAnythingMoves) {
    addAt("web", "A", 1);
    addAt("ops", "A", 1);
    addAt("api", "B", 1);
    auto& model = loadedModel();

    // Everything already in the target: nothing at all, not even the paused refusal.
    model.onboardingArea().setAwaitingSync(true);
    model.movingArea().requestMoveOrCopy(summaries({"api/B"}), "api", false, std::nullopt,
                                         std::nullopt, false);
    EXPECT_FALSE(model.alert());
    // This one has something to move, so the pause refuses it and says so.
    model.movingArea().requestMoveOrCopy(summaries({"web/A"}), "api", false, std::nullopt,
                                         std::nullopt, false);
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Changes are paused");
    // Pause and alert are both undone, or the next refusal couldn't be told from this one.
    model.onboardingArea().setAwaitingSync(false);
    model.setAlert(std::nullopt);

    addAt("web", "C", 2);
    addAt("ops", "C", 2);
    // The secrets were added after loading, so the model has to read the store again before their
    // summaries can be looked up.
    model.reload();
    // The first name in the list that two of them carry.
    model.movingArea().requestMoveOrCopy(summaries({"web/A", "web/C", "ops/C", "ops/A", "api/B"}),
                                         "api", false, std::nullopt, std::nullopt, false);
    ASSERT_TRUE(model.alert());
    // Both A and C come twice. C's second entry appears earlier in the list than A's, but A is
    // named because its first entry comes first.
    EXPECT_EQ(model.alert()->title, "Two secrets named A");
    EXPECT_EQ(model.alert()->message, "api can hold only one A. Move them one at a time.");
    model.setAlert(std::nullopt);

    model.setSelectedProject("web");
    model.setSelectedSecretIDs({"web/A"});
    // The unsaved changes belong to the one selected secret, web/A, which the messages below name.
    model.setDetailHasUnsavedChanges(true);
    model.movingArea().requestMoveOrCopy(summaries({"web/A"}), "api", false, std::nullopt,
                                         std::nullopt, true);
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Unsaved changes");
    EXPECT_EQ(model.alert()->message, "Save or revert your changes to A before moving it.");
    // Copying ops/A would leave web/A alone, but it is refused as well, with a message that speaks
    // of another secret.
    model.movingArea().requestMoveOrCopy(summaries({"ops/A"}), "api", true, std::nullopt,
                                         std::nullopt, false);
    EXPECT_EQ(model.alert()->message,
              "Save or revert your changes to A before moving or copying another secret.");

    // One count for the whole test: none of the refusals above wrote anything.
    EXPECT_EQ(store->writes(), 0);
    EXPECT_FALSE(stored("api", "A"));
}

TEST_F(MovingArea, FollowingSelectsTheTargetAndTheMovedSecrets) {
    addAt("web", "A", 1);
    addAt("web", "B", 2);
    addProject("api");
    auto& model = loadedModel();
    model.setSelectedProject("web");
    model.setSelectedSecretIDs({"web/A", "web/B"});
    model.movingArea().requestMoveOrCopy(summaries({"web/A"}), "api", false, std::nullopt,
                                         std::nullopt, true);
    EXPECT_EQ(model.selectedProject(), "api");
    // The ids are made of project and name, so following means selecting api/A; web/B, selected
    // before but not moved, drops out.
    EXPECT_EQ(model.selectedSecretIDs(), (std::set<std::string>{"api/A"}));

    model.setSelectedProject("web");
    model.setSelectedSecretIDs({"web/B"});
    model.movingArea().requestMoveOrCopy(summaries({"web/B"}), "api", false, std::nullopt,
                                         std::nullopt, false);
    // Without following, the project stays selected, but the moved secret's id no longer exists
    // there and must leave the selection.
    EXPECT_EQ(model.selectedProject(), "web");
    EXPECT_TRUE(model.selectedSecretIDs().empty());
    EXPECT_TRUE(stored("api", "B"));
}

TEST_F(MovingArea, AMoveKeepsTheDatesOfTheSecret) {
    if (!projectExists("web"))
        memory->createProject("web");
    addProject("api");
    SecretMetadata metadata;
    // Fixed dates far from the clock's present, so a date set anew would show up.
    metadata.added = Date{100};
    metadata.modified = Date{200};
    metadata.note = "kept";
    memory->addSecret({"web", "A", toBytes("v"), metadata});
    auto& model = loadedModel();
    // The third argument asks for a copy, which is why the source is still there at the end.
    model.movingArea().requestMoveOrCopy(summaries({"web/A"}), "api", true, std::nullopt,
                                         std::nullopt, false);
    // Compared as a whole: dates and note arrive unchanged, and a secret without a position isn't
    // given one.
    EXPECT_EQ(stored("api", "A")->metadata, metadata);
    EXPECT_TRUE(stored("web", "A"));
}

} // namespace
} // namespace orrindel::testing
