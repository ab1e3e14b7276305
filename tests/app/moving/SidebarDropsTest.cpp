// Drag payloads and what the sidebar does with a dropped text, on the model and its fakes.

#include "app/moving/SidebarDrops.h"

#include "app/loading/LibraryModel.h"
#include "app/moving/DragPayload.h"
#include "app/moving/MovingModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "tests/app/support/ModelFixture.h"

namespace orrindel::testing {
namespace {

using Ids = std::vector<std::string>;

// One id is written as it stands after the colon, while none or several go into a JSON array. An
// empty list therefore gives [] and can't be mistaken for one id that is the empty string.
TEST(DragPayloadTest, WriterUsesTheSingleFormForOneIdAndCompactJsonOtherwise) {
    EXPECT_EQ(DragPayload::forSecrets({"web/A"}), "orrindel-secret:web/A");
    EXPECT_EQ(DragPayload::forSecrets({}), "orrindel-secrets:[]");
    // A quote inside an id has to be escaped in the array, or the JSON string would end in the
    // middle of the id.
    EXPECT_EQ(DragPayload::forSecrets({"web/A", "api/B \"x\""}),
              R"(orrindel-secrets:["web/A","api/B \"x\""])");
    EXPECT_EQ(DragPayload::forProject("web"), "orrindel-project:web");
    // Reading back what was written keeps both the order and the repeat: three ids go in and the
    // same three come out.
    const Ids ids{"web/A", "shared/B", "web/A"};
    EXPECT_EQ(DragPayload::secretIDs(DragPayload::forSecrets(ids)), ids);
}

// The prefix is matched with its exact letter case. After the single prefix the rest is taken as
// the id, even when it is empty. After the plural one the rest must be a JSON array that isn't
// empty and holds only strings, so one number among the ids refuses the whole payload.
TEST(DragPayloadTest, ReaderTakesOnlyWellFormedSecretPayloads) {
    struct Case {
        const char* text;
        std::optional<Ids> ids;
    };
    const Case cases[] = {
        {"orrindel-secret:web/A", Ids{"web/A"}},
        {"orrindel-secret:", Ids{""}},
        {R"(orrindel-secrets:[ "web/A" , "web/B" ])", Ids{"web/A", "web/B"}},
        {R"(orrindel-secrets:["web/A","web/A"])", Ids{"web/A", "web/A"}},
        {"orrindel-secrets:[]", std::nullopt},
        {"orrindel-secrets:not json", std::nullopt},
        {R"(orrindel-secrets:{"a":"web/A"})", std::nullopt},
        {R"(orrindel-secrets:["web/A",3])", std::nullopt},
        {"orrindel-secrets:", std::nullopt},
        {"Orrindel-secret:web/A", std::nullopt},
        {"ORRINDEL-SECRETS:[\"web/A\"]", std::nullopt},
        {"orrindel-project:web", std::nullopt},
        {"web/A", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragPayload::secretIDs(c.text), c.ids) << c.text;
    // Projects have a reader of their own, and neither reader accepts the other's prefix.
    EXPECT_EQ(DragPayload::project("orrindel-project:web"), std::optional<std::string>("web"));
    EXPECT_EQ(DragPayload::project("orrindel-secret:web/A"), std::nullopt);
}

// Drops count only when their text was recorded as a drag before, so most tests here send their
// payload through dragged().
class SidebarDropsTest : public ModelFixture {
  public:
    SidebarDropsTest() { setupDoneBefore(); }
    // Records the drag as the drag source does when the drag starts.
    std::vector<std::string> dragged(const std::string& payload) {
        // The record has to exist before the drop runs. The payload comes back as a one-element
        // list because the drop functions take a list of texts.
        model->movingArea().recordDrag(payload);
        return {payload};
    }
};

// Each text is dropped on a project and then on a tag. The second drop needs its own call of
// dragged(), since a refused drop uses up the record too. The last text is well formed but names a
// secret the store doesn't hold.
TEST_F(SidebarDropsTest, MalformedPayloadsAreRefusedWithoutTouchingTheStore) {
    addSecret("web", "A");
    addProject("api");
    auto& m = loadedModel();
    for (const std::string text :
         {"orrindel-secrets:[]", "orrindel-secrets:not json", R"(orrindel-secrets:[3])",
          R"(orrindel-secrets:["web/A",1])", "Orrindel-secret:web/A", "orrindel-secret:web/NOPE"}) {
        // Counting starts again for each text, so a write is blamed on the text that caused it.
        store->resetCounts();
        EXPECT_FALSE(SidebarDrops::onProject(m.movingArea(), dragged(text), "api", false)) << text;
        EXPECT_FALSE(SidebarDrops::onTag(m.movingArea(), dragged(text), "prod")) << text;
        EXPECT_EQ(store->writes(), 0) << text;
        EXPECT_FALSE(m.movingArea().dragRecorder().holdsDrag())
            << "the record is used up: " << text;
    }
    EXPECT_EQ(storedNames("web"), Ids{"A"});
}

TEST_F(SidebarDropsTest, RepeatedIdsAreReadButTheMoveIsRefusedWithoutWriting) {
    addSecret("web", "A");
    addProject("api");
    auto& m = loadedModel();
    // The reader accepts the repeated id, so the refusal comes from the move itself and shows up
    // as an alert about two secrets with one name.
    SidebarDrops::onProject(m.movingArea(), dragged(R"(orrindel-secrets:["web/A","web/A"])"), "api",
                            false);
    EXPECT_EQ(store->writes(), 0);
    ASSERT_TRUE(m.alert());
    EXPECT_EQ(m.alert()->title, "Two secrets named A");
    EXPECT_EQ(storedNames("web"), Ids{"A"});
}

TEST_F(SidebarDropsTest, TextFromAnotherProgramIsRefused) {
    addSecret("web", "A");
    addProject("api");
    auto& m = loadedModel();
    // The text is a valid payload for an existing secret. It is refused because no drag was
    // recorded for it.
    EXPECT_FALSE(SidebarDrops::onProject(m.movingArea(), {"orrindel-secret:web/A"}, "api", false));
    EXPECT_EQ(storedNames("api"), Ids{});
}

TEST_F(SidebarDropsTest, ADragIsGoodForSixtySecondsOnTheBootClock) {
    addSecret("web", "A");
    addSecret("web", "B");
    addProject("api");
    auto& m = loadedModel();
    const std::string a = DragPayload::forSecrets({"web/A"});
    // The drag is recorded directly, not through dragged(), so that the clock can move between the
    // drag and the drop.
    m.movingArea().recordDrag(a);
    // The limit is inclusive: a drop after exactly 60.0 seconds is taken, while one after 60.5 is
    // refused.
    clock->advance(60.0);
    EXPECT_TRUE(SidebarDrops::onProject(m.movingArea(), {a}, "api", false));

    const std::string b = DragPayload::forSecrets({"web/B"});
    m.movingArea().recordDrag(b);
    clock->advance(60.5);
    EXPECT_FALSE(SidebarDrops::onProject(m.movingArea(), {b}, "api", false));
    // A drag that is too old is used up by the first drop, so repeating the drop can't succeed
    // either.
    EXPECT_FALSE(SidebarDrops::onProject(m.movingArea(), {b}, "api", false))
        << "the record was used up";
    EXPECT_EQ(storedNames("api"), Ids{"A"});
}

TEST_F(SidebarDropsTest, CopyingKeepsTheSourceAndDroppingOnTheOwnProjectIsRefused) {
    addSecret("web", "A");
    addProject("api");
    auto& m = loadedModel();
    // The secret is already in web, so there is nothing to move, yet the record is spent as with
    // the other refusals.
    EXPECT_FALSE(
        SidebarDrops::onProject(m.movingArea(), dragged("orrindel-secret:web/A"), "web", false));
    EXPECT_FALSE(m.movingArea().dragRecorder().holdsDrag());
    // The last argument asks for a copy, which is why A is found in both projects afterwards.
    EXPECT_TRUE(
        SidebarDrops::onProject(m.movingArea(), dragged("orrindel-secret:web/A"), "api", true));
    EXPECT_EQ(storedNames("api"), Ids{"A"});
    EXPECT_EQ(storedNames("web"), Ids{"A"});
}

TEST_F(SidebarDropsTest, AClashAsksBeforeMoving) {
    addSecret("web", "A");
    addSecret("shared", "A");
    auto& m = loadedModel();
    // The drop reports true although nothing has moved yet: raising the question already counts as
    // taking the drop.
    EXPECT_TRUE(
        SidebarDrops::onProject(m.movingArea(), dragged("orrindel-secret:web/A"), "shared", false));
    ASSERT_TRUE(m.movingArea().pendingMove());
    EXPECT_EQ(m.movingArea().pendingMove()->clashes.size(), 1u);
}

TEST_F(SidebarDropsTest, SecretsDroppedOnATagAreTagged) {
    addSecret("web", "A");
    addSecret("api", "B", {"prod"});
    auto& m = loadedModel();
    EXPECT_TRUE(SidebarDrops::onTag(m.movingArea(),
                                    dragged(DragPayload::forSecrets({"web/A", "api/B"})), "prod"));
    // A had no tags and gets its first one, while B in the same payload carried prod from the
    // start.
    EXPECT_EQ(memory->secret("web", "A")->metadata.tags, (std::optional<Ids>(Ids{"prod"})));
    EXPECT_FALSE(SidebarDrops::onTag(m.movingArea(), dragged("orrindel-project:web"), "prod"));
}

TEST_F(SidebarDropsTest, AProjectDroppedOnAnotherTakesItsPlace) {
    for (const char* name : {"a", "b", "c"})
        addProject(name);
    auto& m = loadedModel();
    ASSERT_EQ(m.library().projects(), (Ids{"shared", "a", "b", "c"}));
    // The dragged project is taken out and put in at the index its target had. Here c was at 3, so
    // a ends behind it.
    EXPECT_TRUE(SidebarDrops::onProject(m.movingArea(), dragged("orrindel-project:a"), "c", false));
    EXPECT_EQ(m.library().projects(), (Ids{"shared", "b", "c", "a"}));
    // Moving up works by the same rule: b was at index 1, so a lands there and pushes b down.
    EXPECT_TRUE(SidebarDrops::onProject(m.movingArea(), dragged("orrindel-project:a"), "b", false));
    EXPECT_EQ(m.library().projects(), (Ids{"shared", "a", "b", "c"}));
    // The shared project keeps index 0, so a drop on it puts the dragged project at index 1.
    EXPECT_TRUE(
        SidebarDrops::onProject(m.movingArea(), dragged("orrindel-project:c"), "shared", false));
    EXPECT_EQ(m.library().projects(), (Ids{"shared", "c", "a", "b"}));
    // A project dropped on itself and a name that isn't in the library are both refused.
    EXPECT_FALSE(
        SidebarDrops::onProject(m.movingArea(), dragged("orrindel-project:c"), "c", false));
    EXPECT_FALSE(
        SidebarDrops::onProject(m.movingArea(), dragged("orrindel-project:gone"), "a", false));
}

TEST_F(SidebarDropsTest, WhilePausedNothingIsTakenAndTheRecordStays) {
    addSecret("web", "A");
    addProject("api");
    auto& m = loadedModel();
    m.onboardingArea().setAwaitingSync(true);
    // One recorded drag serves all three drops below, because a paused model turns them away
    // before the record is used up. The texts are passed directly, since dragged() would record
    // the drag anew each time and hide a lost record.
    m.movingArea().recordDrag("orrindel-secret:web/A");
    EXPECT_FALSE(SidebarDrops::onProject(m.movingArea(), {"orrindel-secret:web/A"}, "api", false));
    EXPECT_FALSE(SidebarDrops::onTag(m.movingArea(), {"orrindel-secret:web/A"}, "prod"));
    EXPECT_FALSE(SidebarDrops::betweenProjects(m.movingArea(), {"orrindel-secret:web/A"}, 0));
    EXPECT_TRUE(m.movingArea().dragRecorder().holdsDrag());
    EXPECT_FALSE(m.alert());
}

} // namespace
} // namespace orrindel::testing
