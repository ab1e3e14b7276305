#include "tests/app/support/ModelFixture.h"

#include "app/onboarding/OnboardingModel.h"
#include "app/transfer/ImportOutcome.h"
#include "core/store/StoreError.h"
#include "core/tool/HandOffRequest.h"

namespace orrindel::testing {
namespace {

using testsupport::StoreOp;

std::string importLink(const std::string& project, const std::string& path,
                       const std::string& space = "test") {
    ImportRequest request;
    request.project = project;
    request.path = path;
    request.namespaceName = space;
    return request.url();
}

std::vector<ImportEntry> entries(std::vector<std::pair<std::string, std::string>> pairs) {
    std::vector<ImportEntry> made;
    int line = 1;
    for (auto& [name, value] : pairs)
        made.push_back({line++, name, value});
    return made;
}

class ImportModel : public ModelFixture {
  public:
    ImportModel() { setupDoneBefore(); }

    void expectAlert(const std::string& title, const std::string& message) {
        ASSERT_TRUE(model->alert());
        EXPECT_EQ(model->alert()->title, title);
        EXPECT_EQ(model->alert()->message, message);
    }
    std::optional<Secret> stored(const std::string& project, const std::string& name) {
        return memory->secret(project, name);
    }
    void addSecretWith(const std::string& project, const std::string& name,
                       const std::string& value, SecretMetadata metadata = {}) {
        if (project != "shared" && !projectExists(project))
            memory->createProject(project);
        memory->addSecret({project, name, toBytes(value), metadata});
    }
};

TEST_F(ImportModel, ALinkOpensTheSheetOnItsProjectAndFileOverTheSelection) {
    addProject("web");
    addProject("api");
    auto& model = loadedModel();
    model.setSelectedProject("web");
    model.handleImportLink(importLink("api", "/home/me/code/api/.env"));
    EXPECT_TRUE(model.showingImport());
    EXPECT_EQ(model.importProject(), "api");
    EXPECT_EQ(model.importFile(), std::filesystem::path("/home/me/code/api/.env"));
    EXPECT_FALSE(model.alert());

    // A link for a project that doesn't exist yet opens too: the import creates it.
    model.setShowingImport(false);
    EXPECT_FALSE(model.importFile());
    model.handleImportLink(importLink("new-one", "/tmp/x/.env.local"));
    EXPECT_EQ(model.importProject(), "new-one");
}

TEST_F(ImportModel, LinksThatAreNotValidImportsAreRefused) {
    const std::string invalid[] = {
        importLink("api", "/tmp/x/.env", "default"),    // another namespace
        importLink("export", "/tmp/x/.env"),            // a reserved project name
        importLink("Api", "/tmp/x/.env"),               // not a project name
        importLink("api", "/tmp/x/notes.txt"),          // not a .env file
        importLink("api", "/tmp/../etc/.env"),          // a ".." component
        importLink("api", "tmp/x/.env"),                // not absolute
        "orrindel://import?project=api&namespace=test", // no path
        "orrindel://open?project=api&path=/a/.env&namespace=test",
    };
    for (const auto& link : invalid) {
        auto& model = loadedModel();
        model.handleImportLink(link);
        EXPECT_FALSE(model.showingImport()) << link;
        expectAlert("Couldn't open this import", "The link wasn't a valid kelto import. Run kelto "
                                                 "import again in the project's folder.");
    }
}

TEST_F(ImportModel, ALinkWhileTheSheetIsUpLeavesTheSheetAlone) {
    addProject("api");
    auto& model = loadedModel();
    model.handleImportLink(importLink("shared", "/a/.env"));
    model.handleImportLink(importLink("api", "/b/.env"));
    EXPECT_EQ(model.importProject(), "shared");
    EXPECT_EQ(model.importFile(), std::filesystem::path("/a/.env"));
    expectAlert("An import is already open", "Finish or cancel it, then run kelto import again.");
}

TEST_F(ImportModel, ALinkThatCantOpenNowSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(AppModel&)> set;
        const char* message;
    };
    const Case cases[] = {
        {"onboarding", [](AppModel& m) { m.onboardingArea().setShowsOnboarding(true); },
         "Finish or skip setup first, then run kelto import again."},
        {"unsaved changes", [](AppModel& m) { m.setDetailHasUnsavedChanges(true); },
         "Finish or close what's open in Orrindel, then run kelto import again."},
        {"New Project sheet", [](AppModel& m) { m.setShowingNewProject(true); },
         "Finish or close what's open in Orrindel, then run kelto import again."},
        // Last: the wait is stored, so it outlives this model.
        {"paused", [](AppModel& m) { m.onboardingArea().setAwaitingSync(true); },
         "Paused until your secrets arrive. Then run kelto import again."},
    };
    for (const auto& c : cases) {
        auto& model = loadedModel();
        c.set(model);
        model.handleImportLink(importLink("shared", "/a/.env"));
        EXPECT_FALSE(model.showingImport()) << c.what;
        ASSERT_TRUE(model.alert()) << c.what;
        EXPECT_EQ(model.alert()->title, "Import can't open right now") << c.what;
        EXPECT_EQ(model.alert()->message, c.message) << c.what;
    }
}

TEST_F(ImportModel, ImportingIntoAMissingProjectCreatesAndSelectsIt) {
    auto& model = loadedModel();
    auto outcome = model.importKeys(entries({{"A", "1"}}), "web", std::set<std::string>{});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->imported, 1);
    EXPECT_EQ(model.selectedProject(), "web");
    EXPECT_EQ(stored("web", "A")->value, toBytes("1"));
}

TEST_F(ImportModel, AMissingProjectWithAnInvalidNameIsNotCreated) {
    auto& model = loadedModel();
    EXPECT_FALSE(model.importKeys(entries({{"A", "1"}}), "Import", std::set<std::string>{}));
    expectAlert("Couldn't create Import",
                "Use lowercase letters, digits and dashes, starting with a letter or digit.");
    EXPECT_EQ(store->writes(), 0);
}

TEST_F(ImportModel, AFailedProjectListingFallsBackToTheLoadedProjects) {
    addProject("web");
    auto& model = loadedModel();
    store->fail(StoreOp::listProjects, std::make_exception_ptr(StoreError::unavailable("gone")), 1);
    auto outcome = model.importKeys(entries({{"A", "1"}}), "web", std::set<std::string>{});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->imported, 1);
    EXPECT_EQ(store->count(StoreOp::createProject), 0);
}

TEST_F(ImportModel, NewKeysArePlacedAfterTheLastPositionedSecret) {
    addSecretWith("web", "OLD", "x", {.position = 5000.0});
    addProject("plain");
    auto& model = loadedModel();
    clock->setNow(Date{900'000'000});
    auto outcome = model.importEntries(entries({{"A", "1"}, {"B", "2"}, {"C", "3"}}), "web",
                                       std::set<std::string>{});
    EXPECT_EQ(outcome.imported, 3);
    EXPECT_EQ(stored("web", "A")->metadata.position, 6000.0);
    EXPECT_EQ(stored("web", "B")->metadata.position, 7000.0);
    EXPECT_EQ(stored("web", "C")->metadata.position, 8000.0);
    EXPECT_EQ(stored("web", "A")->metadata.added, Date{900'000'000});
    EXPECT_EQ(stored("web", "A")->metadata.modified, Date{900'000'000});

    model.importEntries(entries({{"A", "1"}}), "plain", std::set<std::string>{});
    EXPECT_FALSE(stored("plain", "A")->metadata.position);
}

TEST_F(ImportModel, AnOverwriteKeepsTheOldValueInRecentlyDeleted) {
    addSecretWith("web", "API_KEY", "old",
                  {.note = "keep me", .tags = std::vector<std::string>{"t"}});
    auto& model = loadedModel();
    auto outcome =
        model.importEntries(entries({{"API_KEY", "new"}}), "web", std::set<std::string>{"API_KEY"});
    EXPECT_EQ(outcome.imported, 1);
    auto secret = stored("web", "API_KEY");
    EXPECT_EQ(secret->value, toBytes("new"));
    EXPECT_EQ(secret->metadata.note, "keep me");
    EXPECT_EQ(secret->metadata.tags, std::vector<std::string>{"t"});
    ASSERT_EQ(model.trashEntries().size(), 1u);
    EXPECT_EQ(model.trashEntries()[0].reason, TrashEntry::Reason::replaced);
}

TEST_F(ImportModel, AnEqualValueCountsAndOnlyRewritesMetadataThatDiffers) {
    addSecretWith("web", "SAME", "v", {.added = Date{1}, .modified = Date{2}});
    addSecretWith("web", "UNDATED", "v");
    auto& model = loadedModel();
    auto outcome = model.importEntries(entries({{"SAME", "v"}, {"UNDATED", "v"}}), "web",
                                       std::set<std::string>{"SAME", "UNDATED"});
    EXPECT_EQ(outcome.imported, 2);
    EXPECT_EQ(store->count(StoreOp::updateMetadata), 1);
    EXPECT_EQ(store->count(StoreOp::saveSecret), 0);
    EXPECT_TRUE(stored("web", "UNDATED")->metadata.modified);
    EXPECT_TRUE(model.trashEntries().empty());
}

TEST_F(ImportModel, FileSecretsAndKeysThatAppearedAreLeftAlone) {
    addSecretWith("web", "CERT", "bytes", {.kind = SecretKind::file, .filename = "c.pem"});
    auto& model = loadedModel();
    // Appeared after the preview showed it as new; and one that raced the insert.
    addSecretWith("web", "LATE", "theirs");
    store->beforeNext(StoreOp::addSecret, [](SecretStore& inner) {
        inner.addSecret({"web", "RACE", toBytes("theirs"), {}});
    });
    auto outcome = model.importEntries(
        entries({{"CERT", "x"}, {"LATE", "mine"}, {"RACE", "mine"}, {"OK", "1"}}), "web",
        std::set<std::string>{});
    EXPECT_EQ(outcome.imported, 1);
    EXPECT_EQ(outcome.files, std::vector<std::string>{"CERT"});
    EXPECT_EQ(outcome.appeared, (std::vector<std::string>{"LATE", "RACE"}));
    EXPECT_EQ(stored("web", "LATE")->value, toBytes("theirs"));
    EXPECT_EQ(stored("web", "RACE")->value, toBytes("theirs"));
    EXPECT_EQ(stored("web", "CERT")->value, toBytes("bytes"));

    // Without a set of expected overwrites, a loaded secret may be replaced.
    auto second = model.importEntries(entries({{"LATE", "mine"}}), "web", std::nullopt);
    EXPECT_EQ(second.imported, 1);
    EXPECT_EQ(stored("web", "LATE")->value, toBytes("mine"));
}

TEST_F(ImportModel, ASecretWithUnreadableDetailsIsNotRead) {
    addSecretWith("web", "BAD", "v");
    auto& model = loadedModel();
    auto summaries = model.allSummaries();
    for (auto& s : summaries)
        s.isReadOnly = s.name == "BAD";
    model.setAllSummaries(summaries);
    auto outcome =
        model.importEntries(entries({{"BAD", "new"}}), "web", std::set<std::string>{"BAD"});
    EXPECT_EQ(outcome.unreadable, std::vector<std::string>{"BAD"});
    EXPECT_EQ(outcome.imported, 0);
    EXPECT_EQ(store->count(StoreOp::secret), 0);
    EXPECT_EQ(stored("web", "BAD")->value, toBytes("v"));
}

TEST_F(ImportModel, AStoreFailureStopsTheImportButKeepsWhatWasWritten) {
    addProject("web");
    auto& model = loadedModel();
    store->fail(
        [](const testsupport::StoreCall& call) {
            return call.op == StoreOp::addSecret && call.name == "B";
        },
        std::make_exception_ptr(StoreError::unavailable("The keyring is locked.")));
    const int loadsBefore = store->count(StoreOp::listProjects);
    auto outcome = model.importEntries(entries({{"A", "1"}, {"B", "2"}, {"C", "3"}}), "web",
                                       std::set<std::string>{});
    EXPECT_EQ(outcome.imported, 1);
    EXPECT_TRUE(stored("web", "A"));
    EXPECT_FALSE(stored("web", "C"));
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Something went wrong");
    EXPECT_GT(store->count(StoreOp::listProjects), loadsBefore);
}

TEST_F(ImportModel, PausedChangesAndUnsavedEditsWriteNothingAndDontReload) {
    addProject("web");
    auto& model = loadedModel();
    model.setDetailHasUnsavedChanges(true);
    auto outcome = model.importEntries(entries({{"A", "1"}}), "web", std::set<std::string>{});
    EXPECT_EQ(outcome, ImportOutcome{});
    expectAlert("Unsaved changes", "Save or revert your changes first.");

    model.setDetailHasUnsavedChanges(false);
    model.setAlert(std::nullopt);
    model.onboardingArea().setAwaitingSync(true);
    outcome = model.importEntries(entries({{"A", "1"}}), "web", std::set<std::string>{});
    EXPECT_EQ(outcome, ImportOutcome{});
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Changes are paused");
    EXPECT_EQ(store->writes(), 0);
    EXPECT_EQ(store->count(StoreOp::listProjects), 0);
}

TEST_F(ImportModel, NoEntriesStillReloads) {
    addProject("web");
    auto& model = loadedModel();
    auto outcome = model.importEntries({}, "web", std::set<std::string>{});
    EXPECT_EQ(outcome.imported, 0);
    EXPECT_EQ(store->writes(), 0);
    EXPECT_EQ(store->count(StoreOp::listProjects), 1);
}

TEST_F(ImportModel, SkippedNotesListFilesThenUnreadableThenAppeared) {
    EXPECT_EQ(AppModel::importSkippedNotes({"F1", "F2"}, {"U"}, {"P"}),
              (std::vector<std::string>{
                  "F1 is stored as a file and wasn't replaced.",
                  "F2 is stored as a file and wasn't replaced.",
                  "U couldn't be read, so it wasn't changed.",
                  "P appeared since the preview, so it wasn't replaced.",
              }));
}

} // namespace
} // namespace orrindel::testing
