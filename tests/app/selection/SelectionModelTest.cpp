/*
 * Checks how a change to one part of the selection affects the others: project, tag, tag filter,
 * recently deleted, selected secrets and search. Each test loads a small library, sets a starting
 * state through the setters and then makes the one change it is about. The order of those setters
 * matters, because a later one can clear what an earlier one set. The first test also records the
 * signals; the others compare only the state that results.
 */
#include "tests/app/support/ModelFixture.h"
#include "tests/app/support/SignalNames.h"

#include "app/selection/SelectionModel.h"

namespace orrindel::testing {
namespace {

class Selection : public ModelFixture {
  protected:
    // Secrets are identified as project/name. p/A and q/B both carry the tag x, so a tag can span
    // two projects, while shared/S has no tag.
    AppModel& modelWithProjects() {
        addSecret("shared", "S");
        addSecret("p", "A", {"x"});
        addSecret("q", "B", {"x"});
        return loadedModel();
    }
};

TEST_F(Selection, ARuleSignalsEachMemberItChangesEachFollowedByChanged) {
    auto& model = modelWithProjects();
    SelectionModel& selection = model.selection();
    // The project comes first, since changing it afterwards would clear the filter and the
    // selected secrets.
    selection.setSelectedProject(std::string("p"));
    selection.setTagFilter(std::string("x"));
    selection.setSelectedSecretIDs({"p/A"});
    std::vector<std::string> signalled;
    const std::vector<std::pair<std::string, void (SelectionModel::*)()>> watched{
        {"selectedProject", &SelectionModel::selectedProjectChanged},
        {"selectedTag", &SelectionModel::selectedTagChanged},
        {"tagFilter", &SelectionModel::tagFilterChanged},
        {"showsRecentlyDeleted", &SelectionModel::showsRecentlyDeletedChanged},
        {"selectedSecretIDs", &SelectionModel::selectedSecretIDsChanged},
        {"projectBeforeRecentlyDeleted", &SelectionModel::projectBeforeRecentlyDeletedChanged},
        {"changed", &SelectionModel::changed},
    };
    // Recording starts after the starting state is set, so the list holds only what the sidebar
    // change sends.
    recordSignalNames(selection, watched, signalled);

    selection.setSidebarSelection(SidebarItem::recentlyDeleted());
    // The project is remembered before it is cleared, and the flag for recently deleted comes
    // last. Each of the five changed members is followed by its own "changed". selectedTag is
    // missing because it was empty before and after.
    EXPECT_EQ(signalled, (std::vector<std::string>{"projectBeforeRecentlyDeleted", "changed",
                                                   "selectedProject", "changed", "tagFilter",
                                                   "changed", "selectedSecretIDs", "changed",
                                                   "showsRecentlyDeleted", "changed"}));
    signalled.clear();
    // Choosing the entry that is already selected changes no member, so not even "changed" is
    // sent.
    selection.setSidebarSelection(SidebarItem::recentlyDeleted());
    EXPECT_TRUE(signalled.empty());
}

TEST_F(Selection, ReselectingTheSameProjectKeepsFilterAndSelection) {
    auto& model = modelWithProjects();
    model.selection().setSelectedProject(std::string("p"));
    model.selection().setTagFilter(std::string("x"));
    model.selection().setSelectedSecretIDs({"p/A"});
    // The project equals the current one, so the clearing that comes with a change of project must
    // not happen.
    model.selection().setSelectedProject(std::string("p"));
    EXPECT_EQ(model.selection().tagFilter(), "x");
    EXPECT_EQ(model.selection().selectedSecretIDs(), std::set<std::string>{"p/A"});
}

TEST_F(Selection, AnotherProjectClearsTheFilterAndTheSelectionUnlessSearching) {
    // Spaces and tabs alone count as no search, so the selected secrets are cleared. A line break
    // counts as a search, so "\n" keeps them just as "a" does.
    const std::pair<const char*, bool> cases[] = {
        {"", true}, {" \t ", true}, {"a", false}, {"\n", false}};
    for (const auto& [search, clears] : cases) {
        // modelWithProjects() adds the same secrets on each round, so each round starts with empty
        // stores.
        memory = std::make_shared<InMemoryStore>();
        store = std::make_shared<testsupport::FaultyStore>(memory);
        auto& model = modelWithProjects();
        model.selection().setSelectedProject(std::string("p"));
        model.selection().setTagFilter(std::string("x"));
        model.selection().setSelectedSecretIDs({"p/A"});
        // The search has to be in place before the project changes, because it decides whether the
        // selected secrets survive.
        model.selection().setSearch(search);
        model.selection().setSelectedProject(std::string("q"));
        // The filter goes in all four cases; only the selected secrets depend on the search.
        EXPECT_FALSE(model.selection().tagFilter()) << '"' << search << '"';
        EXPECT_EQ(model.selection().selectedSecretIDs().empty(), clears) << '"' << search << '"';
    }
}

TEST_F(Selection, AProjectAlwaysEndsTagAndRecentlyDeleted) {
    auto& model = modelWithProjects();
    // Both are set without a project, so the project chosen next has each of them to end.
    model.selection().setSelectedTag(std::string("x"));
    model.selection().setShowsRecentlyDeleted(true);
    model.selection().setSelectedProject(std::string("p"));
    EXPECT_FALSE(model.selection().selectedTag());
    EXPECT_FALSE(model.selection().showsRecentlyDeleted());
}

TEST_F(Selection, ATagReplacesTheProjectAndTheSecretSelection) {
    auto& model = modelWithProjects();
    model.selection().setSelectedProject(std::string("p"));
    model.selection().setTagFilter(std::string("x"));
    model.selection().setSelectedSecretIDs({"p/A"});
    model.selection().setSidebarSelection(SidebarItem::tag("x"));
    EXPECT_FALSE(model.selection().selectedProject());
    EXPECT_FALSE(model.selection().tagFilter());
    EXPECT_TRUE(model.selection().selectedSecretIDs().empty());
    // The sidebar entry reads back as the tag, now that project, filter and selected secrets have
    // given way to it.
    EXPECT_EQ(model.selection().sidebarSelection(), SidebarItem::tag("x"));
}

TEST_F(Selection, RecentlyDeletedRemembersTheProjectToReturnTo) {
    auto& model = modelWithProjects();
    model.selection().setSelectedProject(std::string("p"));
    model.selection().setSidebarSelection(SidebarItem::recentlyDeleted());
    EXPECT_EQ(model.selection().projectBeforeRecentlyDeleted(), "p");
    EXPECT_EQ(model.selection().sidebarSelection(), SidebarItem::recentlyDeleted());
    model.selection().setSidebarSelection(SidebarItem::project("q"));
    EXPECT_EQ(model.selection().selectedProject(), "q");
    // Leaving for q does not overwrite the remembered project; it still names the one that was
    // open when recently deleted was entered.
    EXPECT_EQ(model.selection().projectBeforeRecentlyDeleted(), "p");
}

TEST_F(Selection, SearchingFromRecentlyDeletedThenClearingReturnsToAProject) {
    struct Case {
        const char* what;
        std::set<std::string> selected;
        std::function<void(ModelFixture&)> between;
        std::string expected;
    };
    // Clearing the search goes back to the remembered p, unless a selected secret points
    // elsewhere: q/B leads to q. When p no longer exists, shared takes its place.
    const Case cases[] = {
        {"nothing selected", {}, {}, "p"},
        {"a secret of q selected", {"q/B"}, {}, "q"},
        {"p deleted meanwhile",
         {},
         [](ModelFixture& f) {
             // This deletes in the underlying memory store, past the model, which learns of it
             // only through the reload that follows.
             SafeStore{f.memory, [] { return Date{1}; }}.deleteProject("p");
             f.model->reload();
         },
         "shared"},
    };
    for (const auto& c : cases) {
        memory = std::make_shared<InMemoryStore>();
        store = std::make_shared<testsupport::FaultyStore>(memory);
        auto& model = modelWithProjects();
        model.selection().setSelectedProject(std::string("p"));
        model.selection().setSidebarSelection(SidebarItem::recentlyDeleted());
        // A search leaves recently deleted without choosing another sidebar entry, so nothing is
        // selected there until the search ends.
        model.selection().setSearch("x");
        EXPECT_FALSE(model.selection().showsRecentlyDeleted()) << c.what;
        EXPECT_FALSE(model.selection().sidebarSelection()) << c.what;
        model.selection().setSelectedSecretIDs(c.selected);
        // Two cases leave this function empty, and calling an empty std::function throws.
        if (c.between)
            c.between(*this);
        model.selection().setSearch("");
        EXPECT_EQ(model.selection().selectedProject(), c.expected) << c.what;
        // Returning to a project keeps the selected secrets here, unlike an ordinary change of
        // project without a search: q/B stays selected as q opens.
        EXPECT_EQ(model.selection().selectedSecretIDs(), c.selected) << c.what;
    }
}

TEST_F(Selection, RetypingTheSameSearchStaysInRecentlyDeleted) {
    auto& model = modelWithProjects();
    model.selection().setSearch("x");
    model.selection().setSidebarSelection(SidebarItem::recentlyDeleted());
    // The search is already "x", so setting it again is no change and must not leave recently
    // deleted as a new search would.
    model.selection().setSearch("x");
    EXPECT_TRUE(model.selection().showsRecentlyDeleted());
    model.selection().setSearch("  ");
    EXPECT_TRUE(model.selection().showsRecentlyDeleted()) << "a blank search is empty";
}

TEST_F(Selection, SelectedSummaryNeedsExactlyOneSelectedSecret) {
    auto& model = modelWithProjects();
    // Two selected secrets give no summary, since there is no single one to describe.
    model.selection().setSelectedSecretIDs({"p/A", "q/B"});
    EXPECT_FALSE(model.selection().selectedSummary());
    model.selection().setSelectedSecretIDs({"q/B"});
    ASSERT_TRUE(model.selection().selectedSummary());
    EXPECT_EQ(model.selection().selectedSummary()->name, "B");
    // One ID is selected, but no loaded secret has it, so the summary is empty here too.
    model.selection().setSelectedSecretIDs({"q/GONE"});
    EXPECT_FALSE(model.selection().selectedSummary());
}

} // namespace
} // namespace orrindel::testing
