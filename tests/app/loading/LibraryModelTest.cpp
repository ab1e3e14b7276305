/*
 * Checks how a reload turns the secret store into the library's lists, and what it does to the
 * alert and the selection when the store fails or has changed elsewhere. The tests change the
 * stored data through memory, or through the model's safe, and use store to count operations and
 * to make them fail. A change made this way reaches the library at the next reload, so the usual
 * path is load, change, reload, compare. Failures stay armed until cleared, unless a number of
 * times is given.
 */
#include "tests/app/support/ModelFixture.h"
#include "tests/app/support/SignalNames.h"

#include "app/loading/LibraryModel.h"
#include "app/selection/SelectionModel.h"
#include "core/store/StoreError.h"

namespace orrindel::testing {
namespace {

using testsupport::StoreOp;

class LibraryLoading : public ModelFixture {
  protected:
    // {shared:[A], web:[B tags x], api:[C tags x,w]}
    void addThreeProjects() {
        // No project is created first: adding a secret is enough for web and api to be listed as
        // projects.
        addSecret("shared", "A");
        addSecret("web", "B", {"x"});
        addSecret("api", "C", {"x", "w"});
    }
};

TEST_F(LibraryLoading, AnEmptyStoreLoadsCompleteWithOnlyShared) {
    auto& model = makeModel();
    EXPECT_EQ(model.reload(), LoadResult::complete);
    EXPECT_EQ(model.library().lastLoadResult(), LoadResult::complete);
    EXPECT_EQ(model.library().projects(), std::vector<std::string>{"shared"});
    EXPECT_TRUE(model.library().allSummaries().empty());
    // The shared project is listed but holds no secret, so it has no entry here, not an entry of
    // zero.
    EXPECT_TRUE(model.library().countsByProject().empty());
    EXPECT_FALSE(model.alert());
}

TEST_F(LibraryLoading, DerivedListsCountTagsAndProjects) {
    addThreeProjects();
    auto& model = loadedModel();
    // Shared comes first, then the others by name, although web was added before api.
    EXPECT_EQ(model.library().projects(), (std::vector<std::string>{"shared", "api", "web"}));
    // B and C both carry x, which makes 2; only C carries w, which makes 1.
    EXPECT_EQ(model.library().allTags(), (std::vector<TagCount>{{"w", 1}, {"x", 2}}));
    EXPECT_EQ(model.library().countsByProject(),
              (std::map<std::string, int>{{"api", 1}, {"shared", 1}, {"web", 1}}));
    EXPECT_EQ(model.library().sharedNames(), std::set<std::string>{"A"});
    std::vector<std::string> ids;
    for (const auto& summary : model.library().allSummaries())
        ids.push_back(summary.id());
    // An id is the project and the name joined by a slash. The summaries follow the order of the
    // projects, so C comes before B.
    EXPECT_EQ(ids, (std::vector<std::string>{"shared/A", "api/C", "web/B"}));
}

TEST_F(LibraryLoading, ALoadSignalsWhatItChangedAndARepeatSignalsNothing) {
    addThreeProjects();
    // Uses makeModel, not loadedModel, because the first load is the one to be observed and the
    // recorder must be connected before it.
    auto& model = makeModel();
    const LibraryModel& library = model.library();
    std::vector<std::string> signalled;
    const std::vector<std::pair<std::string, void (LibraryModel::*)()>> watched{
        {"projects", &LibraryModel::projectsChanged},
        {"allSummaries", &LibraryModel::allSummariesChanged},
        {"countsByProject", &LibraryModel::countsByProjectChanged},
        {"sharedNames", &LibraryModel::sharedNamesChanged},
        {"allTags", &LibraryModel::allTagsChanged},
        {"projectMetadata", &LibraryModel::projectMetadataChanged},
        {"trashEntries", &LibraryModel::trashEntriesChanged},
        {"lastLoadResult", &LibraryModel::lastLoadResultChanged},
        {"changed", &LibraryModel::changed},
    };
    recordSignalNames(library, watched, signalled);

    model.reload();
    // Each member's own signal comes right before `changed`; Recently Deleted stays empty.
    EXPECT_EQ(signalled, (std::vector<std::string>{
                             "projectMetadata", "changed", "projects", "changed", "allSummaries",
                             "changed", "countsByProject", "changed", "sharedNames", "changed",
                             "allTags", "changed", "lastLoadResult", "changed"}));
    signalled.clear();
    // The second load reads the same data and ends in the same result, so not even lastLoadResult
    // may signal.
    model.reload();
    EXPECT_TRUE(signalled.empty());
}

TEST_F(LibraryLoading, TagsSortByCodePointNotByLocale) {
    addSecret("shared", "A", {"b", "B", "a", "Z"});
    auto& model = loadedModel();
    std::vector<std::string> names;
    for (const auto& tag : model.library().allTags())
        names.push_back(tag.name);
    // By code point B is 66, Z is 90, a is 97 and b is 98, so capitals come first. A locale's
    // order would usually mix the cases.
    EXPECT_EQ(names, (std::vector<std::string>{"B", "Z", "a", "b"}));
}

TEST_F(LibraryLoading, OneLoadReadsEachProjectTwiceAndRecentlyDeletedOnce) {
    addThreeProjects();
    auto& model = loadedModel();
    // loadedModel has loaded once already, so the counts of one below cover this reload alone.
    model.reload();
    EXPECT_EQ(store->count(StoreOp::listProjects), 1);
    // Three projects give three metadata reads and three listings, the two reads of each project.
    EXPECT_EQ(store->count(StoreOp::projectMetadata), 3);
    EXPECT_EQ(store->count(StoreOp::listSecrets), 3);
    EXPECT_EQ(store->count(StoreOp::rawAttributes), 1);
    // A load must never write to the store.
    EXPECT_EQ(store->writes(), 0);
}

TEST_F(LibraryLoading, AFailedProjectListingKeepsTheOldSecretsAndStillListsRecentlyDeleted) {
    addThreeProjects();
    auto& model = loadedModel();
    const auto before = model.library().allSummaries();
    // Between the loads: a project is added and given a place, and a secret is deleted into
    // Recently Deleted, then listing api fails.
    addProject("docs");
    // The position puts docs ahead of api and web, which have none; by name alone it would come
    // between them.
    memory->setProjectMetadata({.position = 5}, "docs");
    model.safe().deleteSecret("web", "B");
    // Only the listing of api fails; the reads of the other projects still work.
    store->fail(StoreOp::listSecrets, "api",
                std::make_exception_ptr(StoreError::unavailable("no session")));

    EXPECT_EQ(model.reload(), LoadResult::failed);
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Something went wrong");
    EXPECT_EQ(model.alert()->message, StoreError::unavailable("no session").message());
    // The secrets are replaced together or not at all. The old list still holds web/B, which has
    // been deleted in the meantime.
    EXPECT_EQ(model.library().allSummaries(), before);
    // Projects, their metadata and Recently Deleted do take their new values, so after a failed
    // load they can be newer than the secrets.
    EXPECT_EQ(model.library().projects(),
              (std::vector<std::string>{"shared", "docs", "api", "web"}));
    EXPECT_TRUE(model.library().projectMetadata().count("docs"));
    EXPECT_EQ(model.library().trashEntries().size(), 1u);
    EXPECT_EQ(model.library().lastLoadResult(), LoadResult::failed);
}

// What a failed read said (the keyring isn't available) stops showing once the store reads; an
// alert that came after it stays.
TEST_F(LibraryLoading, AFailedReadsAlertGoesOnceTheStoreReadsAndALaterAlertStays) {
    auto& model = loadedModel();
    const auto unavailable = std::make_exception_ptr(StoreError::unavailable("locked"));
    // The 1 makes the failure happen once, so the next reload succeeds without clearing anything.
    store->fail(StoreOp::listProjects, unavailable, 1);
    EXPECT_EQ(model.reload(), LoadResult::failed);
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.reload(), LoadResult::complete);
    EXPECT_FALSE(model.alert());

    store->fail(StoreOp::listProjects, unavailable, 1);
    EXPECT_EQ(model.reload(), LoadResult::failed);
    const AppAlert later = AppAlert::make("Couldn't copy", "The clipboard isn't available.");
    // Takes the place of the failed read's alert. The successful reload may clear only the alert
    // of a failed read, so this one has to survive.
    model.setAlert(later);
    EXPECT_EQ(model.reload(), LoadResult::complete);
    EXPECT_EQ(model.alert(), later);
}

TEST_F(LibraryLoading, ARunOfRecentlyDeletedFailuresAlertsOnce) {
    auto& model = loadedModel();
    store->failRecentlyDeleted(std::make_exception_ptr(StoreError::unavailable("locked")));
    std::vector<QUuid> alertIDs;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(model.reload(), LoadResult::failed);
        ASSERT_TRUE(model.alert());
        alertIDs.push_back(model.alert()->id);
    }
    EXPECT_EQ(model.alert()->title, "Recently Deleted couldn't be read");
    // The same id shows that the repeated failures left the first alert alone and didn't put up a
    // new one with equal text.
    EXPECT_EQ(alertIDs[0], alertIDs[2]);
    EXPECT_EQ(model.library().trashListingProblem(), StoreError::unavailable("locked").message());

    // Dismissed, listed again, then failing again: a new alert.
    model.setAlert(std::nullopt);
    store->clearFaults();
    // The successful listing ends the run of failures; without it the next failure would count as
    // a repeat and stay silent.
    EXPECT_EQ(model.reload(), LoadResult::complete);
    EXPECT_FALSE(model.library().trashListingProblem());
    store->failRecentlyDeleted(std::make_exception_ptr(StoreError::unavailable("locked")));
    model.reload();
    ASSERT_TRUE(model.alert());
    EXPECT_NE(model.alert()->id, alertIDs[0]);
}

TEST_F(LibraryLoading, ARecentlyDeletedFailureDoesNotReplaceAnAlertAlreadyUp) {
    auto& model = loadedModel();
    model.showError(StoreError::secretExists("A"));
    const auto shown = model.alert();
    store->failRecentlyDeleted(std::make_exception_ptr(StoreError::unavailable("locked")));
    model.reload();
    EXPECT_EQ(model.alert(), shown);
    // The problem is recorded even though no alert was shown for it, so other code can still learn
    // that the listing failed.
    EXPECT_TRUE(model.library().trashListingProblem());
}

TEST_F(LibraryLoading, AnEditedSecretRenamedElsewhereIsReportedOnce) {
    addSecret("web", "TOKEN");
    auto& model = loadedModel();
    model.selection().setSelectedProject(std::string("web"));
    model.selection().setSelectedSecretIDs({"web/TOKEN"});
    model.selection().setDetailHasUnsavedChanges(true);
    // A copy of the value, taken before the secret moves, to compare with after the reloads.
    const auto edited = *model.selection().selectedSummary();
    // A rename within the same project. It is done in memory directly, so the model learns of it
    // only by no longer finding TOKEN.
    memory->moveSecret("web", "TOKEN", "web", "TOKEN_2");

    model.reload();
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "TOKEN is gone");
    EXPECT_EQ(model.alert()->message,
              "TOKEN was deleted or renamed on another computer. Your unsaved changes are still "
              "here: save to keep them as a new secret, or discard them.");
    const auto first = model.alert()->id;
    // The selection keeps an id the store no longer has. Dropping it would take the unsaved
    // changes off the screen with it.
    EXPECT_EQ(model.selection().selectedSecretIDs(), std::set<std::string>{"web/TOKEN"});
    EXPECT_EQ(model.selection().selectedSummary(), edited);
    EXPECT_EQ(model.library().orphanedSummary(), edited);
    EXPECT_TRUE(model.selection().detailHasUnsavedChanges());

    model.setAlert(std::nullopt);
    model.reload();
    EXPECT_FALSE(model.alert()) << "the loss was reported already";
    // With another alert up, a further reload must neither replace it nor report the loss again.
    model.setAlert(AppAlert::make("Other", "other"));
    model.reload();
    EXPECT_NE(model.alert()->id, first);
    EXPECT_EQ(model.alert()->title, "Other");
    EXPECT_EQ(model.selection().selectedSummary(), edited);
}

TEST_F(LibraryLoading, ASelectedProjectDeletedElsewhereFallsBackToShared) {
    addSecret("web", "B", {"x"});
    auto& model = loadedModel();
    model.selection().setSelectedProject(std::string("web"));
    model.selection().setTagFilter(std::string("x"));
    model.selection().setSelectedSecretIDs({"web/B"});
    model.safe().deleteProject("web");
    model.reload();
    EXPECT_EQ(model.selection().selectedProject(), "shared");
    // The filter goes with the project it was set in, as does the selected secret.
    EXPECT_FALSE(model.selection().tagFilter());
    EXPECT_TRUE(model.selection().selectedSecretIDs().empty());
}

TEST_F(LibraryLoading, ATagNoLongerCarriedSelectsShared) {
    addSecret("web", "B", {"x"});
    auto& model = loadedModel();
    model.selection().setSidebarSelection(SidebarItem::tag("x"));
    // B was the only secret with x, so giving it an empty tag list removes the tag from the
    // library and the sidebar selection has nothing left to point to.
    memory->updateMetadata("web", "B", SecretMetadata{.tags = std::vector<std::string>{}});
    model.reload();
    EXPECT_EQ(model.selection().sidebarSelection(), SidebarItem::project("shared"));
}

TEST_F(LibraryLoading, AStaleTagFilterIsClearedOnlyWithAProjectSelected) {
    addSecret("web", "B", {"x"});
    addSecret("web", "C", {"y"});
    auto& model = loadedModel();
    model.selection().setSelectedProject(std::string("web"));
    model.selection().setTagFilter(std::string("y"));
    // Only C carried y. B's tag x remains, so the project still has tags, just not the one
    // filtered by.
    memory->updateMetadata("web", "C", SecretMetadata{.tags = std::vector<std::string>{}});
    model.reload();
    EXPECT_FALSE(model.selection().tagFilter());

    // Recently Deleted is not a project, so the filter is left alone even though no secret carries
    // the tag "gone".
    model.selection().setSidebarSelection(SidebarItem::recentlyDeleted());
    model.selection().setTagFilter(std::string("gone"));
    model.reload();
    EXPECT_EQ(model.selection().tagFilter(), "gone");
}

TEST_F(LibraryLoading, SelectedSecretsDeletedElsewhereLeaveTheSelection) {
    addSecret("web", "A");
    addSecret("web", "B");
    addSecret("web", "C");
    auto& model = loadedModel();
    model.selection().setSelectedProject(std::string("web"));
    model.selection().setSelectedSecretIDs({"web/A", "web/B", "web/C"});
    memory->deleteSecret("web", "B");
    model.reload();
    // No unsaved changes are flagged here, so the missing secret is simply dropped and the other
    // two stay selected.
    EXPECT_EQ(model.selection().selectedSecretIDs(), (std::set<std::string>{"web/A", "web/C"}));
}

TEST_F(LibraryLoading, NextPositionFollowsTheLargestManualPosition) {
    memory->createProject("web");
    memory->addSecret({"web", "A", toBytes("a"), SecretMetadata{.position = 1000}});
    memory->addSecret({"web", "B", toBytes("b"), SecretMetadata{.position = 3500}});
    memory->addSecret({"web", "C", toBytes("c"), {}});
    addSecret("api", "D");
    auto& model = loadedModel();
    // The largest position in web is 3500 and the step is 1000, which gives 4500. C has no
    // position and doesn't count.
    EXPECT_EQ(model.library().nextPosition("web"), 4500);
    // No value when no secret has a position, as in api, nor for a project that doesn't exist, as
    // below.
    EXPECT_EQ(model.library().nextPosition("api"), std::nullopt);
    EXPECT_EQ(model.library().nextPosition("empty"), std::nullopt);
}

TEST_F(LibraryLoading, LatestDeletionDateOfNoEntriesIsTheDistantPast) {
    EXPECT_EQ(LibraryModel::latestDeletionDate({}), TrashEntry::distantPast);
    TrashEntry a, b;
    a.deletedAt = Date{10};
    b.deletedAt = Date{30};
    // The later date is given second, so returning the first entry's date would fail.
    EXPECT_EQ(LibraryModel::latestDeletionDate({a, b}), Date{30});
}

} // namespace
} // namespace orrindel::testing
