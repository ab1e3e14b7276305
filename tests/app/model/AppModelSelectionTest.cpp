#include "tests/app/support/ModelFixture.h"

namespace orrindel::testing {
namespace {

class AppModelSelection : public ModelFixture {
  protected:
    AppModel& modelWithProjects() {
        addSecret("shared", "S");
        addSecret("p", "A", {"x"});
        addSecret("q", "B", {"x"});
        return loadedModel();
    }
};

TEST_F(AppModelSelection, ReselectingTheSameProjectKeepsFilterAndSelection) {
    auto& model = modelWithProjects();
    model.setSelectedProject(std::string("p"));
    model.setTagFilter(std::string("x"));
    model.setSelectedSecretIDs({"p/A"});
    model.setSelectedProject(std::string("p"));
    EXPECT_EQ(model.tagFilter(), "x");
    EXPECT_EQ(model.selectedSecretIDs(), std::set<std::string>{"p/A"});
}

TEST_F(AppModelSelection, AnotherProjectClearsTheFilterAndTheSelectionUnlessSearching) {
    const std::pair<const char*, bool> cases[] = {
        {"", true}, {" \t ", true}, {"a", false}, {"\n", false}};
    for (const auto& [search, clears] : cases) {
        memory = std::make_shared<InMemoryStore>();
        store = std::make_shared<testsupport::FaultyStore>(memory);
        auto& model = modelWithProjects();
        model.setSelectedProject(std::string("p"));
        model.setTagFilter(std::string("x"));
        model.setSelectedSecretIDs({"p/A"});
        model.setSearch(search);
        model.setSelectedProject(std::string("q"));
        EXPECT_FALSE(model.tagFilter()) << '"' << search << '"';
        EXPECT_EQ(model.selectedSecretIDs().empty(), clears) << '"' << search << '"';
    }
}

TEST_F(AppModelSelection, AProjectAlwaysEndsTagAndRecentlyDeleted) {
    auto& model = modelWithProjects();
    model.setSelectedTag(std::string("x"));
    model.setShowsRecentlyDeleted(true);
    model.setSelectedProject(std::string("p"));
    EXPECT_FALSE(model.selectedTag());
    EXPECT_FALSE(model.showsRecentlyDeleted());
}

TEST_F(AppModelSelection, ATagReplacesTheProjectAndTheSecretSelection) {
    auto& model = modelWithProjects();
    model.setSelectedProject(std::string("p"));
    model.setTagFilter(std::string("x"));
    model.setSelectedSecretIDs({"p/A"});
    model.setSidebarSelection(SidebarItem::tag("x"));
    EXPECT_FALSE(model.selectedProject());
    EXPECT_FALSE(model.tagFilter());
    EXPECT_TRUE(model.selectedSecretIDs().empty());
    EXPECT_EQ(model.sidebarSelection(), SidebarItem::tag("x"));
}

TEST_F(AppModelSelection, RecentlyDeletedRemembersTheProjectToReturnTo) {
    auto& model = modelWithProjects();
    model.setSelectedProject(std::string("p"));
    model.setSidebarSelection(SidebarItem::recentlyDeleted());
    EXPECT_EQ(model.projectBeforeRecentlyDeleted(), "p");
    EXPECT_EQ(model.sidebarSelection(), SidebarItem::recentlyDeleted());
    model.setSidebarSelection(SidebarItem::project("q"));
    EXPECT_EQ(model.selectedProject(), "q");
    EXPECT_EQ(model.projectBeforeRecentlyDeleted(), "p");
}

TEST_F(AppModelSelection, SearchingFromRecentlyDeletedThenClearingReturnsToAProject) {
    struct Case {
        const char* what;
        std::set<std::string> selected;
        std::function<void(ModelFixture&)> between;
        std::string expected;
    };
    const Case cases[] = {
        {"nothing selected", {}, {}, "p"},
        {"a secret of q selected", {"q/B"}, {}, "q"},
        {"p deleted meanwhile",
         {},
         [](ModelFixture& f) {
             SafeStore{f.memory, [] { return Date{1}; }}.deleteProject("p");
             f.model->reload();
         },
         "shared"},
    };
    for (const auto& c : cases) {
        memory = std::make_shared<InMemoryStore>();
        store = std::make_shared<testsupport::FaultyStore>(memory);
        auto& model = modelWithProjects();
        model.setSelectedProject(std::string("p"));
        model.setSidebarSelection(SidebarItem::recentlyDeleted());
        model.setSearch("x");
        EXPECT_FALSE(model.showsRecentlyDeleted()) << c.what;
        EXPECT_FALSE(model.sidebarSelection()) << c.what;
        model.setSelectedSecretIDs(c.selected);
        if (c.between)
            c.between(*this);
        model.setSearch("");
        EXPECT_EQ(model.selectedProject(), c.expected) << c.what;
        EXPECT_EQ(model.selectedSecretIDs(), c.selected) << c.what;
    }
}

TEST_F(AppModelSelection, RetypingTheSameSearchStaysInRecentlyDeleted) {
    auto& model = modelWithProjects();
    model.setSearch("x");
    model.setSidebarSelection(SidebarItem::recentlyDeleted());
    model.setSearch("x");
    EXPECT_TRUE(model.showsRecentlyDeleted());
    model.setSearch("  ");
    EXPECT_TRUE(model.showsRecentlyDeleted()) << "a blank search is empty";
}

TEST_F(AppModelSelection, SelectedSummaryNeedsExactlyOneSelectedSecret) {
    auto& model = modelWithProjects();
    model.setSelectedSecretIDs({"p/A", "q/B"});
    EXPECT_FALSE(model.selectedSummary());
    model.setSelectedSecretIDs({"q/B"});
    ASSERT_TRUE(model.selectedSummary());
    EXPECT_EQ(model.selectedSummary()->name, "B");
    model.setSelectedSecretIDs({"q/GONE"});
    EXPECT_FALSE(model.selectedSummary());
}

} // namespace
} // namespace orrindel::testing
