/*
 * Drives ImportModel through a loaded AppModel over a test store, along both ways into an import:
 * links given to handleImportLink, and parsed entries given to importKeys or importEntries. The
 * link tests look at the sheet's state and the alert, the write tests at the returned outcome, at
 * what memory holds afterwards and at counts of store operations. Setup goes into memory first,
 * then loadedModel() takes it up, and failures or late writes are arranged after that, so the
 * import meets a store that differs from what the model has seen.
 */
#include "tests/app/support/ModelFixture.h"

#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/transfer/ImportModel.h"
#include "core/store/StoreError.h"
#include "core/tool/HandOffRequest.h"

#include <QSignalSpy>

namespace orrindel::testing {
namespace {

using testsupport::StoreOp;

// Goes through ImportRequest::url() instead of a hand-written string, and passes bad values on
// unchecked, so the refusal tests can build broken links with it. The default namespace is the one
// that is accepted here; the same link with "default" is refused.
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

class ImportFlows : public ModelFixture {
  public:
    ImportFlows() { setupDoneBefore(); }

    // Looks the area up through model on each call, so it follows the current model when a loop
    // calls loadedModel() again. It must not be called before the first load.
    ImportModel& imports() { return model->importArea(); }

    // The ASSERT keeps the lines below from reading an absent alert, but it only leaves this
    // helper: the calling test goes on. The alert isn't cleared, so a test that expects a second
    // one has to clear the first.
    void expectAlert(const std::string& title, const std::string& message) {
        ASSERT_TRUE(model->alert());
        EXPECT_EQ(model->alert()->title, title);
        EXPECT_EQ(model->alert()->message, message);
    }
    // Reads memory and not the model's lists, so it shows what was really written. A missing
    // secret gives an empty optional; tests that use -> on the result rely on the secret being
    // there.
    std::optional<Secret> stored(const std::string& project, const std::string& name) {
        return memory->secret(project, name);
    }
    // Writes behind the model's back: called after loadedModel(), it leaves a secret that the
    // loaded lists don't know of, which is how a key that "appeared" is staged.
    void addSecretWith(const std::string& project, const std::string& name,
                       const std::string& value, SecretMetadata metadata = {}) {
        // "shared" is used without being created, and any other project is created just once, so
        // several secrets can be added to the same one.
        if (project != "shared" && !projectExists(project))
            memory->createProject(project);
        memory->addSecret({project, name, toBytes(value), metadata});
    }
};

TEST_F(ImportFlows, ALinkOpensTheSheetOnItsProjectAndFileOverTheSelection) {
    addProject("web");
    addProject("api");
    auto& model = loadedModel();
    // The selection differs from the link's project on purpose: "api" below can then only have
    // come from the link.
    model.selection().setSelectedProject("web");
    imports().handleImportLink(importLink("api", "/home/me/code/api/.env"));
    EXPECT_TRUE(imports().showingImport());
    EXPECT_EQ(imports().importProject(), "api");
    EXPECT_EQ(imports().importFile(), std::filesystem::path("/home/me/code/api/.env"));
    EXPECT_FALSE(model.alert());

    // A link for a project that doesn't exist yet opens too: the import creates it.
    imports().setShowingImport(false);
    // Closing the sheet also drops the file. The sheet has to be closed before the next link,
    // since a link is refused while an import is open.
    EXPECT_FALSE(imports().importFile());
    imports().handleImportLink(importLink("new-one", "/tmp/x/.env.local"));
    EXPECT_EQ(imports().importProject(), "new-one");
}

TEST_F(ImportFlows, EachChangeIsSignalledByItsOwnSignalThenChanged) {
    addProject("web");
    auto& model = loadedModel();
    model.selection().setSelectedProject("web");
    ImportModel& imports = model.importArea();
    QSignalSpy showing(&imports, &ImportModel::showingImportChanged);
    QSignalSpy project(&imports, &ImportModel::importProjectChanged);
    QSignalSpy file(&imports, &ImportModel::importFileChanged);
    QSignalSpy any(&imports, &ImportModel::changed);
    // Opening the sheet also takes over the selected project, "web", so this one call gives two
    // signals of their own and two changed signals. The file stays unset and silent.
    imports.setShowingImport(true);
    EXPECT_EQ(showing.count(), 1);
    EXPECT_EQ(project.count(), 1);
    EXPECT_EQ(file.count(), 0);
    EXPECT_EQ(any.count(), 2);
    // An equal value changes nothing.
    imports.setShowingImport(true);
    // "web" is already the import's project since the sheet was opened, so this is an equal value
    // too and the total stays at 2.
    imports.setImportProject("web");
    EXPECT_EQ(any.count(), 2);
    imports.setImportFile(std::filesystem::path("/a/.env"));
    imports.setShowingImport(false);
    EXPECT_EQ(showing.count(), 2);
    EXPECT_EQ(file.count(), 2);
    // Setting the file makes 3; closing the sheet changes both the showing flag and the file,
    // which makes 5.
    EXPECT_EQ(any.count(), 5);
}

TEST_F(ImportFlows, LinksThatAreNotValidImportsAreRefused) {
    // Each link breaks one rule and is otherwise well formed, so a refusal can be traced to that
    // rule. The path with the NUL needs its length spelled out, or the string would end at the
    // NUL: 11 characters of "/etc/shadow", the NUL and 5 of "/.env" make 17.
    const std::string invalid[] = {
        importLink("api", "/tmp/x/.env", "default"),    // another namespace
        importLink("export", "/tmp/x/.env"),            // a reserved project name
        importLink("Api", "/tmp/x/.env"),               // not a project name
        importLink("api", "/tmp/x/notes.txt"),          // not a .env file
        importLink("api", "/tmp/../etc/.env"),          // a ".." component
        importLink("api", "tmp/x/.env"),                // not absolute
        "orrindel://import?project=api&namespace=test", // no path
        // A control character in the path: the system would stop at the NUL.
        importLink("api", std::string("/etc/shadow\0/.env", 17)),
        importLink("api", "/tmp/x\x1b[8m/.env"),
        "orrindel://open?project=api&path=/a/.env&namespace=test",
    };
    // A fresh model for each link keeps the alert of the previous one from passing for this one's.
    for (const auto& link : invalid) {
        loadedModel();
        imports().handleImportLink(link);
        EXPECT_FALSE(imports().showingImport()) << link;
        expectAlert("Couldn't open this import", "The link wasn't a valid kelto import. Run kelto "
                                                 "import again in the project's folder.");
    }
}

TEST_F(ImportFlows, ALinkWhileTheSheetIsUpLeavesTheSheetAlone) {
    addProject("api");
    loadedModel();
    // The first link opens the sheet. The second is just as valid, and neither its project nor its
    // file may replace what the sheet shows.
    imports().handleImportLink(importLink("shared", "/a/.env"));
    imports().handleImportLink(importLink("api", "/b/.env"));
    EXPECT_EQ(imports().importProject(), "shared");
    EXPECT_EQ(imports().importFile(), std::filesystem::path("/a/.env"));
    expectAlert("An import is already open", "Finish or cancel it, then run kelto import again.");
}

TEST_F(ImportFlows, ALinkThatCantOpenNowSaysWhy) {
    // The set function puts a loaded model into the state that blocks the link; what names the
    // case in a failure message.
    struct Case {
        const char* what;
        std::function<void(AppModel&)> set;
        const char* message;
    };
    const Case cases[] = {
        {"onboarding", [](AppModel& m) { m.onboardingArea().setShowsOnboarding(true); },
         "Finish or skip setup first, then run kelto import again."},
        {"unsaved changes", [](AppModel& m) { m.selection().setDetailHasUnsavedChanges(true); },
         "Finish or close what's open in Orrindel, then run kelto import again."},
        {"New Project sheet", [](AppModel& m) { m.sheets().setShowingNewProject(true); },
         "Finish or close what's open in Orrindel, then run kelto import again."},
        // Last: the wait is stored, so it outlives this model.
        {"paused", [](AppModel& m) { m.onboardingArea().setAwaitingSync(true); },
         "Paused until your secrets arrive. Then run kelto import again."},
    };
    // The link is the same valid one each time, so the refusal comes from the state alone. The
    // title is shared by all cases and the message tells them apart.
    for (const auto& c : cases) {
        auto& model = loadedModel();
        c.set(model);
        imports().handleImportLink(importLink("shared", "/a/.env"));
        EXPECT_FALSE(imports().showingImport()) << c.what;
        ASSERT_TRUE(model.alert()) << c.what;
        EXPECT_EQ(model.alert()->title, "Import can't open right now") << c.what;
        EXPECT_EQ(model.alert()->message, c.message) << c.what;
    }
}

TEST_F(ImportFlows, ImportingIntoAMissingProjectCreatesAndSelectsIt) {
    auto& model = loadedModel();
    // importKeys creates a missing project before it writes, and gives an empty optional when that
    // can't be done. importEntries returns its outcome directly.
    auto outcome = imports().importKeys(entries({{"A", "1"}}), "web", std::set<std::string>{});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->imported, 1);
    EXPECT_EQ(model.selection().selectedProject(), "web");
    EXPECT_EQ(stored("web", "A")->value, toBytes("1"));
}

TEST_F(ImportFlows, AMissingProjectWithAnInvalidNameIsNotCreated) {
    loadedModel();
    // The capital letter makes "Import" an invalid name. An empty optional tells this refusal
    // apart from an outcome with nothing imported.
    EXPECT_FALSE(imports().importKeys(entries({{"A", "1"}}), "Import", std::set<std::string>{}));
    expectAlert("Couldn't create Import",
                "Use lowercase letters, digits and dashes, starting with a letter or digit.");
    // The name is checked before the store is asked to write anything, so neither a project nor a
    // key is left behind.
    EXPECT_EQ(store->writes(), 0);
}

TEST_F(ImportFlows, AFailedProjectListingFallsBackToTheLoadedProjects) {
    addProject("web");
    loadedModel();
    // Set after the load, so the model already knows "web" when the listing fails. Without the
    // fallback the import would take the project for missing and try to create it.
    store->fail(StoreOp::listProjects, std::make_exception_ptr(StoreError::unavailable("gone")), 1);
    auto outcome = imports().importKeys(entries({{"A", "1"}}), "web", std::set<std::string>{});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->imported, 1);
    EXPECT_EQ(store->count(StoreOp::createProject), 0);
}

TEST_F(ImportFlows, NewKeysArePlacedAfterTheLastPositionedSecret) {
    addSecretWith("web", "OLD", "x", {.position = 5000.0});
    addProject("plain");
    loadedModel();
    // One fixed time for the whole import: it has to show up as both the added and the modified
    // date of a new key.
    clock->setNow(Date{900'000'000});
    auto outcome = imports().importEntries(entries({{"A", "1"}, {"B", "2"}, {"C", "3"}}), "web",
                                           std::set<std::string>{});
    EXPECT_EQ(outcome.imported, 3);
    // New keys follow the highest position in steps of 1000, in the order of the entries: after
    // 5000 come 6000, 7000 and 8000.
    EXPECT_EQ(stored("web", "A")->metadata.position, 6000.0);
    EXPECT_EQ(stored("web", "B")->metadata.position, 7000.0);
    EXPECT_EQ(stored("web", "C")->metadata.position, 8000.0);
    EXPECT_EQ(stored("web", "A")->metadata.added, Date{900'000'000});
    EXPECT_EQ(stored("web", "A")->metadata.modified, Date{900'000'000});

    // A project in which no secret has a position gets none from the import either.
    imports().importEntries(entries({{"A", "1"}}), "plain", std::set<std::string>{});
    EXPECT_FALSE(stored("plain", "A")->metadata.position);
}

TEST_F(ImportFlows, AnOverwriteKeepsTheOldValueInRecentlyDeleted) {
    addSecretWith("web", "API_KEY", "old",
                  {.note = "keep me", .tags = std::vector<std::string>{"t"}});
    auto& model = loadedModel();
    // The set names the keys that the preview showed as overwrites. API_KEY is in it, so its value
    // may be replaced; its note and tags must survive that.
    auto outcome = imports().importEntries(entries({{"API_KEY", "new"}}), "web",
                                           std::set<std::string>{"API_KEY"});
    EXPECT_EQ(outcome.imported, 1);
    auto secret = stored("web", "API_KEY");
    EXPECT_EQ(secret->value, toBytes("new"));
    EXPECT_EQ(secret->metadata.note, "keep me");
    EXPECT_EQ(secret->metadata.tags, std::vector<std::string>{"t"});
    // The list is read from the model with no reload by the test, so the import itself has to
    // bring it up to date. The ASSERT guards the index below.
    ASSERT_EQ(model.library().trashEntries().size(), 1u);
    EXPECT_EQ(model.library().trashEntries()[0].reason, TrashEntry::Reason::replaced);
}

TEST_F(ImportFlows, AnEqualValueCountsAndOnlyRewritesMetadataThatDiffers) {
    addSecretWith("web", "SAME", "v", {.added = Date{1}, .modified = Date{2}});
    addSecretWith("web", "UNDATED", "v");
    auto& model = loadedModel();
    auto outcome = imports().importEntries(entries({{"SAME", "v"}, {"UNDATED", "v"}}), "web",
                                           std::set<std::string>{"SAME", "UNDATED"});
    // Both values are already equal, so both count as imported without a value being saved. SAME
    // has its dates and is left as it is; UNDATED has none, which accounts for the single metadata
    // update.
    EXPECT_EQ(outcome.imported, 2);
    EXPECT_EQ(store->count(StoreOp::updateMetadata), 1);
    EXPECT_EQ(store->count(StoreOp::saveSecret), 0);
    EXPECT_TRUE(stored("web", "UNDATED")->metadata.modified);
    EXPECT_TRUE(model.library().trashEntries().empty());
}

TEST_F(ImportFlows, FileSecretsAndKeysThatAppearedAreLeftAlone) {
    addSecretWith("web", "CERT", "bytes", {.kind = SecretKind::file, .filename = "c.pem"});
    loadedModel();
    // Appeared after the preview showed it as new; and one that raced the insert.
    addSecretWith("web", "LATE", "theirs");
    // The hook runs just before the next add and puts RACE in place through the inner store. By
    // the time the import adds its own RACE the name is taken, which no check made beforehand
    // could have seen.
    store->beforeNext(StoreOp::addSecret, [](SecretStore& inner) {
        inner.addSecret({"web", "RACE", toBytes("theirs"), {}});
    });
    auto outcome = imports().importEntries(
        entries({{"CERT", "x"}, {"LATE", "mine"}, {"RACE", "mine"}, {"OK", "1"}}), "web",
        std::set<std::string>{});
    // Of the four entries only OK is new and free. CERT is refused for its kind, and LATE and RACE
    // because the empty set promised that nothing would be overwritten.
    EXPECT_EQ(outcome.imported, 1);
    EXPECT_EQ(outcome.files, std::vector<std::string>{"CERT"});
    EXPECT_EQ(outcome.appeared, (std::vector<std::string>{"LATE", "RACE"}));
    EXPECT_EQ(stored("web", "LATE")->value, toBytes("theirs"));
    EXPECT_EQ(stored("web", "RACE")->value, toBytes("theirs"));
    EXPECT_EQ(stored("web", "CERT")->value, toBytes("bytes"));

    // Without a set of expected overwrites, a loaded secret may be replaced.
    auto second = imports().importEntries(entries({{"LATE", "mine"}}), "web", std::nullopt);
    // The first import ended with a reload, so LATE is now among the loaded secrets and no longer
    // counts as one that appeared.
    EXPECT_EQ(second.imported, 1);
    EXPECT_EQ(stored("web", "LATE")->value, toBytes("mine"));
}

TEST_F(ImportFlows, ASecretWithUnreadableDetailsIsNotRead) {
    addSecretWith("web", "BAD", "v");
    auto& model = loadedModel();
    // The flag is set on a copy of the loaded summaries, which is then put back, so the store
    // itself holds nothing unusual and any refusal comes from the flag.
    auto summaries = model.library().allSummaries();
    for (auto& s : summaries)
        s.isReadOnly = s.name == "BAD";
    model.library().setAllSummaries(summaries);
    auto outcome =
        imports().importEntries(entries({{"BAD", "new"}}), "web", std::set<std::string>{"BAD"});
    EXPECT_EQ(outcome.unreadable, std::vector<std::string>{"BAD"});
    EXPECT_EQ(outcome.imported, 0);
    // BAD is in the set of expected overwrites and still isn't touched: the flag is enough to skip
    // it, without even reading its value.
    EXPECT_EQ(store->count(StoreOp::secret), 0);
    EXPECT_EQ(stored("web", "BAD")->value, toBytes("v"));
}

TEST_F(ImportFlows, AStoreFailureStopsTheImportButKeepsWhatWasWritten) {
    addProject("web");
    auto& model = loadedModel();
    // Failing on one name puts the fault in the middle: A is written before it, and C must not be
    // tried after it.
    store->fail(
        [](const testsupport::StoreCall& call) {
            return call.op == StoreOp::addSecret && call.name == "B";
        },
        std::make_exception_ptr(StoreError::unavailable("The keyring is locked.")));
    const int loadsBefore = store->count(StoreOp::listProjects);
    auto outcome = imports().importEntries(entries({{"A", "1"}, {"B", "2"}, {"C", "3"}}), "web",
                                           std::set<std::string>{});
    EXPECT_EQ(outcome.imported, 1);
    EXPECT_TRUE(stored("web", "A"));
    EXPECT_FALSE(stored("web", "C"));
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Something went wrong");
    // The reload happens after a failure too, so the lists can show the key that did get in.
    EXPECT_GT(store->count(StoreOp::listProjects), loadsBefore);
}

TEST_F(ImportFlows, PausedChangesAndUnsavedEditsWriteNothingAndDontReload) {
    addProject("web");
    auto& model = loadedModel();
    // Unsaved edits are tried first, then the pause, each alone, so that each refusal shows its
    // own alert.
    model.selection().setDetailHasUnsavedChanges(true);
    auto outcome = imports().importEntries(entries({{"A", "1"}}), "web", std::set<std::string>{});
    EXPECT_EQ(outcome, ImportOutcome{});
    expectAlert("Unsaved changes", "Save or revert your changes first.");

    model.selection().setDetailHasUnsavedChanges(false);
    // Without this the alert of the first attempt would still be there and the check after the
    // second could pass on it.
    model.setAlert(std::nullopt);
    model.onboardingArea().setAwaitingSync(true);
    outcome = imports().importEntries(entries({{"A", "1"}}), "web", std::set<std::string>{});
    EXPECT_EQ(outcome, ImportOutcome{});
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Changes are paused");
    EXPECT_EQ(store->writes(), 0);
    // Neither attempt reloads, unlike an import that ran with nothing to write.
    EXPECT_EQ(store->count(StoreOp::listProjects), 0);
}

TEST_F(ImportFlows, NoEntriesStillReloads) {
    addProject("web");
    loadedModel();
    auto outcome = imports().importEntries({}, "web", std::set<std::string>{});
    EXPECT_EQ(outcome.imported, 0);
    EXPECT_EQ(store->writes(), 0);
    // Exactly one listing: the reload at the end, though there was nothing to import.
    EXPECT_EQ(store->count(StoreOp::listProjects), 1);
}

TEST_F(ImportFlows, SkippedNotesListFilesThenUnreadableThenAppeared) {
    // Called on the class without a loaded model: the notes depend on the three lists alone, with
    // one sentence for each name and the names of a list kept in order.
    EXPECT_EQ(ImportModel::importSkippedNotes({"F1", "F2"}, {"U"}, {"P"}),
              (std::vector<std::string>{
                  "F1 is stored as a file and wasn't replaced.",
                  "F2 is stored as a file and wasn't replaced.",
                  "U couldn't be read, so it wasn't changed.",
                  "P appeared since the preview, so it wasn't replaced.",
              }));
}

} // namespace
} // namespace orrindel::testing
