/*
 * Checks which secrets the selection shows, and in what order, for a search, a tag, a project or
 * recently deleted. Most tests write to the store and load the model from it, while the ordering
 * test puts projects and summaries straight into the library model. Results are compared as lists
 * of project/name IDs, so a wrong order fails as well as a wrong member. The last tests cover
 * trimming a selection to what is visible and listing a project's tags.
 */
#include "tests/app/support/ModelFixture.h"

#include "app/loading/LibraryModel.h"
#include "app/selection/SelectionModel.h"

namespace orrindel::testing {
namespace {

class SelectionSearch : public ModelFixture {
  protected:
    // Keeps the order of the summaries, which the comparisons rely on.
    static std::vector<std::string> ids(const std::vector<SecretSummary>& summaries) {
        std::vector<std::string> result;
        for (const auto& summary : summaries)
            result.push_back(summary.id());
        return result;
    }
};

TEST_F(SelectionSearch, ASearchMatchesNamesNotesAndTagsWithoutCase) {
    addSecret("shared", "A");
    addSecret("web", "B", {"x"});
    addSecret("api", "C", {"x", "w"});
    addSecret("web", "OPENAI_API_KEY");
    addSecret("web", "NOTED", {}, std::string("Api key of the old service"));
    addSecret("web", "TAGGED", {"rapid"});
    addSecret("web", "OTHER", {"apí"});
    auto& model = loadedModel();
    // The space and the tab around the word are dropped before matching.
    model.selection().setSearch(" api\t");
    EXPECT_TRUE(model.selection().isFiltering());
    // NOTED matches through "Api" in its note, OPENAI_API_KEY through its name and TAGGED through
    // the middle of "rapid". api/C has the word only in its project, and "apí" differs by its
    // accent.
    EXPECT_EQ(ids(model.selection().visibleSummaries()),
              (std::vector<std::string>{"web/NOTED", "web/OPENAI_API_KEY", "web/TAGGED"}))
        << "the project api plays no part, and accents count";
}

// Names that break the variable-name rule can still arrive from older versions or other tools.
TEST_F(SelectionSearch, ResultsGoProjectByProjectThenByCodePoint) {
    auto& model = makeModel();
    model.library().setProjects({"shared", "api", "web"});
    // The project gone is not in the list set above, so its secret comes after those of the listed
    // projects.
    model.library().setAllSummaries({{"web", "a_key"},
                                     {"web", "B_KEY"},
                                     {"gone", "KEY"},
                                     {"shared", "b_key"},
                                     {"api", "KEY"},
                                     {"shared", "B_KEY"}});
    // No secret has this tag, yet the search below finds all six: while searching, the selected
    // tag does not narrow the results.
    model.selection().setSelectedTag(std::string("nothing"));
    model.selection().setSearch("key");
    // Projects keep the order they were given, not the alphabet. Within web, B_KEY precedes a_key
    // because capital letters have lower code points than small ones.
    EXPECT_EQ(ids(model.selection().visibleSummaries()),
              (std::vector<std::string>{"shared/B_KEY", "shared/b_key", "api/KEY", "web/B_KEY",
                                        "web/a_key", "gone/KEY"}));
}

TEST_F(SelectionSearch, ASelectedTagMatchesOnlyThatTagExactly) {
    addSecret("web", "A", {"api"});
    addSecret("shared", "B", {"api-test"});
    addSecret("api", "C", {"api"});
    auto& model = loadedModel();
    model.selection().setSidebarSelection(SidebarItem::tag("api"));
    // The tag has to be equal as a whole, so "api-test" does not count, although a search for
    // "api" would match part of a tag.
    EXPECT_EQ(ids(model.selection().visibleSummaries()),
              (std::vector<std::string>{"api/C", "web/A"}));
}

TEST_F(SelectionSearch, BlankSearchShowsTheProjectInItsOwnSort) {
    // Setup was done before: a first load of secrets does not pause changes.
    settings->setText("onboardingState", "notNeeded");
    memory->createProject("web");
    // Positions are given to B and C but not to A, so that sorting by name and sorting by hand
    // lead to different orders.
    memory->addSecret({"web", "B", toBytes("b"), SecretMetadata{.position = 1}});
    memory->addSecret(
        {"web", "A", toBytes("a"), SecretMetadata{.tags = std::vector<std::string>{"t"}}});
    memory->addSecret({"web", "C", toBytes("c"), SecretMetadata{.position = 2}});
    auto& model = loadedModel();
    model.selection().setSelectedProject(std::string("web"));
    model.selection().setSearch(" \t");
    EXPECT_FALSE(model.selection().isFiltering());
    // Without a stored sort the secrets go by name, and an order that follows from names cannot be
    // rearranged by hand.
    EXPECT_EQ(ids(model.selection().visibleSummaries()),
              (std::vector<std::string>{"web/A", "web/B", "web/C"}));
    EXPECT_FALSE(model.selection().canReorderSecrets());

    memory->setProjectMetadata({.sort = SecretSort{SecretSort::Key::manual, false}}, "web");
    // The sort was written to the memory store directly, so the model needs a reload to see it. B
    // has position 1 and C has 2; A has none and goes last.
    model.reload();
    EXPECT_EQ(ids(model.selection().visibleSummaries()),
              (std::vector<std::string>{"web/B", "web/C", "web/A"}));
    EXPECT_TRUE(model.selection().canReorderSecrets());
    model.selection().setTagFilter(std::string("t"));
    EXPECT_EQ(ids(model.selection().visibleSummaries()), (std::vector<std::string>{"web/A"}));
    // Even with the manual sort, reordering is off while a filter hides part of the project.
    EXPECT_FALSE(model.selection().canReorderSecrets());
}

TEST_F(SelectionSearch, NothingSelectedShowsNothing) {
    addSecret("shared", "A");
    auto& model = loadedModel();
    model.selection().setSidebarSelection(SidebarItem::recentlyDeleted());
    // The library does hold shared/A, but recently deleted leaves no project or tag to take
    // secrets from.
    EXPECT_TRUE(model.selection().visibleSummaries().empty());
}

TEST_F(SelectionSearch, TrimmingTheSelectionNeedsSeveralSelected) {
    addSecret("web", "A");
    addSecret("web", "B");
    addSecret("api", "C");
    auto& model = loadedModel();
    model.selection().setSelectedProject(std::string("web"));
    model.selection().setSelectedSecretIDs({"web/A", "web/B", "api/C"});
    // api/C is selected but lies outside web, so it is left out of the summaries even before the
    // selection is trimmed.
    EXPECT_EQ(ids(model.selection().selectedSummaries()),
              (std::vector<std::string>{"web/A", "web/B"}));
    model.selection().trimSelectionToVisible();
    EXPECT_EQ(model.selection().selectedSecretIDs(), (std::set<std::string>{"web/A", "web/B"}));

    model.selection().setSelectedSecretIDs({"api/C"});
    model.selection().trimSelectionToVisible();
    // A single selected secret stays selected although web is still the open project and does not
    // show it.
    EXPECT_EQ(model.selection().selectedSecretIDs(), std::set<std::string>{"api/C"});
}

TEST_F(SelectionSearch, TagsInAProjectAreEachListedOnceInOrder) {
    addSecret("web", "A", {"z", "a"});
    addSecret("web", "B", {"a", "M"});
    addSecret("api", "C");
    auto& model = loadedModel();
    // The tag a is on both secrets but appears once, and M comes first because capitals sort
    // before small letters.
    EXPECT_EQ(model.library().tagsInProject("web"), (std::vector<std::string>{"M", "a", "z"}));
    EXPECT_TRUE(model.library().tagsInProject("api").empty());
}

} // namespace
} // namespace orrindel::testing
