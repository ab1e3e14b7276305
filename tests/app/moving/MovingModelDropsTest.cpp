/*
 * Checks what happens when a dragged project or secret is dropped, and the related writes of
 * manual order and tags. A drop counts only if its payload matches the drag recorded shortly
 * before by the same application, and taking that drag uses it up, so the tests record again
 * before each new drop. Data is put straight into the memory store before the model loads it; the
 * store in front counts writes, which lets a refused drop be shown to have written nothing.
 */
#include "app/moving/MovingModel.h"

#include "app/onboarding/OnboardingModel.h"
#include "core/store/StoreError.h"
#include "tests/app/support/ModelFixture.h"

namespace orrindel::testing {
namespace {

using testsupport::StoreOp;

// Adds secrets with chosen positions and reads the order back both from the visible list and from
// the store, so that a change on screen only would be noticed.
class MovingDrops : public ModelFixture {
  public:
    MovingDrops() { setupDoneBefore(); }
    void addAt(const std::string& project, const std::string& name, double position) {
        // The shared project is never created here, and an existing one is left alone, so several
        // secrets can go into one project.
        if (project != "shared" && !projectExists(project))
            memory->createProject(project);
        SecretMetadata metadata;
        metadata.position = position;
        memory->addSecret({project, name, toBytes("value of " + name), metadata});
    }
    // web in manual order: A, B, C.
    AppModel& manualWeb() {
        addAt("web", "A", 1000);
        addAt("web", "B", 2000);
        addAt("web", "C", 3000);
        // Stored before the model loads, because a secret's place by hand counts only under the
        // manual sort.
        memory->setProjectMetadata({.sort = SecretSort{SecretSort::Key::manual, true}}, "web");
        auto& model = loadedModel();
        model.setSelectedProject("web");
        return model;
    }
    std::vector<std::string> visibleNames() {
        std::vector<std::string> names;
        for (const auto& summary : model->visibleSummaries())
            names.push_back(summary.name);
        return names;
    }
    double storedPosition(const std::string& name) {
        // Gives -1 for a secret without a position; the secret itself must exist, as the result is
        // dereferenced unchecked.
        return memory->secret("web", name)->metadata.position.value_or(-1);
    }
};

TEST_F(MovingDrops, ADragIsTakenOnceAndOnlyWithinAMinuteOfBootTime) {
    // The wall clock jumps by wallJump and the boot clock then runs on by sleep, both in seconds.
    // The limit includes its end: 60.0 is accepted and 61 is not.
    struct Case {
        const char* name;
        double wallJump;
        double sleep;
        bool accepted;
    };
    const Case cases[] = {
        {"at once", 0, 0, true},
        {"exactly a minute", 0, 60.0, true},
        {"61 seconds", 0, 61, false},
        // The wall clock set back an hour changes nothing: the boot clock measures.
        {"wall clock set back", -3600, 61, false},
        {"wall clock set forward", 3600, 1, true},
    };
    auto& model = makeModel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.movingArea().recordDrag("orrindel-secret:web/A");
        clock->setNow(Date{clock->now().sinceReferenceDate + c.wallJump});
        clock->advance(c.sleep);
        // A payload that doesn't match is refused but leaves the recorded drag in place for the
        // right one.
        EXPECT_FALSE(model.movingArea().takeRecentDrag("orrindel-secret:web/B"));
        EXPECT_TRUE(model.movingArea().dragRecorder().holdsDrag());
        EXPECT_EQ(model.movingArea().takeRecentDrag("orrindel-secret:web/A"), c.accepted);
        // The drag is gone even when it was refused for its age, so it can't be tried again.
        EXPECT_FALSE(model.movingArea().dragRecorder().holdsDrag());
        EXPECT_FALSE(model.movingArea().takeRecentDrag("orrindel-secret:web/A"));
    }
}

TEST_F(MovingDrops, ProjectDropsKeepSharedFirst) {
    for (auto project : {"a", "b", "c"})
        addProject(project);
    auto& model = loadedModel();
    ASSERT_EQ(model.projects(), (std::vector<std::string>{"shared", "a", "b", "c"}));
    struct Case {
        const char* project;
        int destination;
    };
    // The destination is a gap in the list as it stands before the move. a at 0 would come before
    // shared, shared itself doesn't move, and b, at index 2, stays where it is in gap 2 as in gap
    // 3.
    for (const Case& c : {Case{"a", 0}, Case{"shared", 3}, Case{"b", 2}, Case{"b", 3}}) {
        SCOPED_TRACE(std::string(c.project) + " to " + std::to_string(c.destination));
        model.movingArea().recordDrag(MovingModel::projectDragPayload(c.project));
        EXPECT_FALSE(model.movingArea().dropProject({MovingModel::projectDragPayload(c.project)},
                                                    c.destination));
    }
    // Not this application's own drag.
    EXPECT_FALSE(model.movingArea().dropProject({MovingModel::projectDragPayload("c")}, 1));
    EXPECT_EQ(store->writes(), 0);

    // Gap 1 lies just after shared, the first place a project can take.
    model.movingArea().recordDrag(MovingModel::projectDragPayload("c"));
    EXPECT_TRUE(model.movingArea().dropProject({MovingModel::projectDragPayload("c")}, 1));
    EXPECT_EQ(model.projects(), (std::vector<std::string>{"shared", "c", "a", "b"}));
    const auto positionOf = [&](const char* project) {
        // A project without a position counts as last.
        return memory->projectMetadata(project).position.value_or(1e300);
    };
    EXPECT_LT(positionOf("c"), positionOf("a"));
    EXPECT_LT(positionOf("a"), positionOf("b"));
}

TEST_F(MovingDrops, ASecretDroppedInTheListTakesItsNewPlaceInTheStore) {
    auto& model = manualWeb();
    const std::string payload = MovingModel::secretDragPayload(summary("web/C"));
    // C is at index 2, so the gaps before and after it, 2 and 3, both leave the order unchanged.
    for (int unchanged : {2, 3}) {
        model.movingArea().recordDrag(payload);
        EXPECT_FALSE(model.movingArea().dropSecret({payload}, unchanged));
    }
    // Refused although gap 0 would be a real move: the drag recorded last was used up by the drop
    // before.
    EXPECT_FALSE(model.movingArea().dropSecret({payload}, 0));
    EXPECT_EQ(store->writes(), 0);

    model.movingArea().recordDrag(payload);
    EXPECT_TRUE(model.movingArea().dropSecret({payload}, 0));
    EXPECT_EQ(visibleNames(), (std::vector<std::string>{"C", "A", "B"}));
    // One write is enough for the order: C gets a position below 1000 while A and B keep theirs.
    EXPECT_LT(storedPosition("C"), storedPosition("A"));
    EXPECT_EQ(storedPosition("A"), 1000);
    EXPECT_EQ(storedPosition("B"), 2000);
}

TEST_F(MovingDrops, NoManualOrderWhileSortedFilteredOrPaused) {
    auto& model = manualWeb();
    const std::string payload = MovingModel::secretDragPayload(summary("web/C"));
    // The filter hides B and C, so a gap in the visible list doesn't tell a place in the whole
    // order.
    model.setSearch("A");
    model.movingArea().recordDrag(payload);
    EXPECT_FALSE(model.movingArea().dropSecret({payload}, 0));
    model.setSearch("");
    model.onboardingArea().setAwaitingSync(true);
    // No new drag is recorded for this drop, and the paused alert must come all the same.
    EXPECT_FALSE(model.movingArea().dropSecret({payload}, 0));
    EXPECT_EQ(model.alert()->title, "Changes are paused");
    EXPECT_EQ(store->writes(), 0);
}

TEST_F(MovingDrops, AnUnreadableSecretLeavesTheOrderAsItWas) {
    auto& model = manualWeb();
    std::map<std::string, SecretSummary> byName;
    for (const auto& summary : model.visibleSummaries())
        byName.emplace(summary.name, summary);
    // Marked only in this map; the stored secrets stay readable. B is readable too, yet its new
    // position isn't written either: the order changes as a whole or not at all.
    byName["C"].isReadOnly = true;
    byName["A"].isReadOnly = true;
    store->resetCounts();
    model.movingArea().applyManualOrder("web", {{"A", 1500}, {"C", 500}, {"B", 2500}}, byName);
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Couldn't be changed");
    EXPECT_EQ(model.alert()->message,
              "A, C couldn't be read, so Orrindel left the order as it was.");
    EXPECT_EQ(store->writes(), 0);
}

TEST_F(MovingDrops, AddingATagWritesItOnceAndDatesTheChange) {
    addAt("web", "A", 1);
    addAt("web", "B", 2);
    SecretMetadata tagged;
    tagged.tags = std::vector<std::string>{"prod"};
    // An old date, so that a needless rewrite of B would show as a changed one.
    tagged.modified = Date{5};
    memory->updateMetadata("web", "B", tagged);
    auto& model = loadedModel();
    clock->advance(100);
    model.movingArea().addTag("prod", {summary("web/A"), summary("web/B")});

    const auto a = memory->secret("web", "A")->metadata;
    EXPECT_EQ(a.tags, (std::vector<std::string>{"prod"}));
    EXPECT_EQ(a.modified, clock->now());
    EXPECT_EQ(a.position, 1);
    // The whole metadata is compared: B already had the tag, so neither its tags nor its date may
    // change.
    EXPECT_EQ(memory->secret("web", "B")->metadata, tagged);

    // A summary for a secret the store doesn't hold. A already has the tag by now, so the alert
    // can only come from GONE.
    model.movingArea().addTag("prod", {summary("web/A"), SecretSummary{"web", "GONE"}});
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->message, StoreError::secretNotFound("GONE").what());
}

} // namespace
} // namespace orrindel::testing
