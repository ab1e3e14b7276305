/*
 * Pins down what an application model holds, refuses and announces around its construction. Tests
 * put text into the settings first and build the model afterwards, since stored values are
 * expected to be there as soon as the model is made. The model, the settings, the store and the
 * scheduler belong to the fixture and are shared by its helpers, so a test that needs a new run
 * drops or restarts them in order. The later tests cover setters: some stay silent on an equal
 * value, others must do their work regardless.
 */
#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "tests/app/support/ModelFixture.h"

#include "app/deleting/DeletionModel.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/shell/IniSettingsStore.h"
#include "app/transfer/ImportModel.h"

#include <QFile>

#include <functional>
#include <stdexcept>

namespace orrindel::testing {
namespace {

using Field = AppModel::Field;

class AppModelConstruction : public ModelFixture {};

TEST_F(AppModelConstruction, AFreshModelShowsSharedWithNothingLoaded) {
    auto& model = makeModel();
    EXPECT_EQ(model.library().projects(), std::vector<std::string>{"shared"});
    EXPECT_EQ(model.selection().selectedProject(), "shared");
    EXPECT_EQ(model.selection().sidebarSelection(), SidebarItem::project("shared"));
    EXPECT_TRUE(model.library().allSummaries().empty());
    EXPECT_TRUE(model.library().allTags().empty());
    EXPECT_TRUE(model.library().trashEntries().empty());
    EXPECT_FALSE(model.library().lastLoadResult());
    EXPECT_FALSE(model.alert());
    EXPECT_EQ(model.backups(), nullptr);
    EXPECT_EQ(model.sheets().addSecretProject(), "shared");
    EXPECT_EQ(model.importArea().importProject(), "shared");
    // A call count of zero means the values above come from the model's own defaults and not from
    // an early load.
    EXPECT_EQ(store->calls(), 0) << "nothing is read from the store at construction";
}

// No service has a stand-in: a model made without one is refused, so an application that
// forgets one fails at once instead of copying, announcing or asking nothing.
TEST_F(AppModelConstruction, AModelWithoutOneOfItsServicesIsRefused) {
    struct Case {
        // Clears one service in an otherwise complete setup.
        std::function<void(AppModel::Setup&)> leaveOut;
        const char* message;
    };
    const Case cases[] = {
        {[](AppModel::Setup& s) { s.store.reset(); }, "The application model needs a store."},
        {[](AppModel::Setup& s) { s.defaults = nullptr; },
         "The application model needs its settings."},
        {[](AppModel::Setup& s) { s.clock.reset(); }, "The application model needs a clock."},
        {[](AppModel::Setup& s) { s.scheduler.reset(); },
         "The application model needs a scheduler."},
        {[](AppModel::Setup& s) { s.authenticator.reset(); },
         "The application model needs an authenticator."},
        {[](AppModel::Setup& s) { s.clipboard.reset(); },
         "The application model needs a clipboard."},
        {[](AppModel::Setup& s) { s.announcer.reset(); },
         "The application model needs an announcer."},
        {[](AppModel::Setup& s) { s.panels.reset(); }, "The application model needs its panels."},
    };
    for (const auto& c : cases) {
        // Each case starts from a new setup, so exactly one service is missing and the message can
        // only be about that one.
        auto s = setup();
        c.leaveOut(s);
        try {
            AppModel refused(std::move(s));
            // Reached only if the constructor returned. An exception of another type passes the
            // handler below and fails the test as well.
            ADD_FAILURE() << "made although " << c.message;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(AppModelConstruction, AStoredWaitIsReadWithoutWritingOrPolling) {
    settings->setBoolean("awaitingSync", true);
    settings->setText("setupKind", "additionalMac");
    // The restart comes after both values are stored, so the model has to take them from the
    // settings as a later run would.
    restartSettings();
    int writes = 0;
    // Connected after the two values are set, so the counter sees only changes made from here on,
    // and zero means that building the model wrote nothing back.
    QObject::connect(settings.get(), &SettingsStore::changed, [&] { ++writes; });

    auto& model = makeModel();
    EXPECT_TRUE(model.onboardingArea().awaitingSync());
    EXPECT_EQ(model.onboardingArea().setupKind(), SetupKind::additionalComputer);
    // Knowing about the wait is not enough to poll: nothing is pending in the scheduler until the
    // polling is updated explicitly below.
    EXPECT_FALSE(model.onboardingArea().hasArrivalPolling());
    EXPECT_EQ(scheduler->pending(), 0);
    EXPECT_EQ(writes, 0);

    // The launch work notes the active application and starts the polling.
    model.onboardingArea().setAppActive(true);
    model.onboardingArea().updateArrivalPolling();
    EXPECT_TRUE(model.onboardingArea().hasArrivalPolling());
}

// An INI file keeps only text, so a stored wait must survive a restart as text.
TEST_F(AppModelConstruction, StoredWaitReadsBackFromTheSettingsFileText) {
    struct Case {
        const char* line;
        bool expected;
    };
    // Only the word true counts, bare or in quotes. Other spellings such as yes and 1 read as
    // false, and so does a file without the key.
    const Case cases[] = {
        {"awaitingSync=true", true},   {"awaitingSync=\"true\"", true},
        {"awaitingSync=false", false}, {"awaitingSync=\"false\"", false},
        {"awaitingSync=yes", false},   {"awaitingSync=1", false},
        {"otherKey=true", false},
    };
    for (const auto& c : cases) {
        // The model goes before the settings it was built on, and both are gone before the file is
        // rewritten, so neither can act on the old contents.
        model.reset();
        settings.reset();
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[General]\n") + c.line + "\n");
        // Closing flushes the buffered text. The settings store opened next would otherwise risk
        // reading an incomplete file.
        file.close();
        settings = std::make_unique<IniSettingsStore>(settingsFile());
        EXPECT_EQ(makeModel().onboardingArea().awaitingSync(), c.expected) << c.line;
    }
}

TEST_F(AppModelConstruction, TheWaitWrittenByOneRunIsReadByTheNext) {
    makeModel().onboardingArea().setAwaitingSync(true);
    restartSettings();
    EXPECT_TRUE(makeModel().onboardingArea().awaitingSync());
    // This is the fixture's pointer to the model made on the line above. Writing false over a
    // stored true shows that ending the wait is kept too, not just starting it.
    model->onboardingArea().setAwaitingSync(false);
    restartSettings();
    EXPECT_FALSE(makeModel().onboardingArea().awaitingSync());
}

TEST_F(AppModelConstruction, SetupKindIsReadOnlyFromAnExactCaseName) {
    // The match is exact: a capital first letter or one trailing space already gives no setup kind
    // instead of a near guess.
    const std::pair<const char*, std::optional<SetupKind>> cases[] = {
        {"firstMac", SetupKind::firstComputer},
        {"additionalMac", SetupKind::additionalComputer},
        {"FirstMac", std::nullopt},
        {"firstMac ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        model.reset();
        settings->setText("setupKind", text);
        restartSettings();
        EXPECT_EQ(makeModel().onboardingArea().setupKind(), expected) << text;
    }
}

TEST_F(AppModelConstruction, TheLoginShellRunnerIsAbsentOnlyInTheTestNamespace) {
    EXPECT_FALSE(makeModel().fileChangesArea().canCheckShellPath());
    auto outside = setup();
    // Only this flag is changed on the second setup, so the difference in the result comes from
    // the namespace and not from a service that was left out.
    outside.testNamespace = false;
    AppModel real(outside);
    EXPECT_TRUE(real.fileChangesArea().canCheckShellPath());
}

TEST_F(AppModelConstruction, EqualValuesAreStoredWithoutNotice) {
    auto& model = makeModel();
    FieldRecorder changes(model);
    int searches = 0;
    QObject::connect(&model.selection(), &SelectionModel::searchChanged,
                     [&searches] { ++searches; });
    // A new model already holds these values, so none of the three calls may report a changed
    // field.
    model.selection().setSearch("");
    model.selection().setSelectedProject(std::string("shared"));
    model.selection().setShowsRecentlyDeleted(false);
    EXPECT_TRUE(changes.none());

    model.selection().setSearch("api");
    model.selection().setSearch("api");
    // The count runs over the whole test: the first search above adds nothing, the change to "api"
    // adds one, and repeating "api" adds nothing, which makes 1.
    EXPECT_EQ(searches, 1);
}

TEST_F(AppModelConstruction, AssigningTheSameSummariesStillRecomputesTheDerivedLists) {
    addSecret("shared", "A", {"x"});
    auto& model = loadedModel();
    ASSERT_EQ(model.library().allTags().size(), 1u);
    // Tamper with a derived list through a reload that finds the same secrets: the counts
    // are computed again from the summaries every time.
    auto summaries = model.library().allSummaries();
    // Emptying the summaries must empty the tags and counts with them, so what is checked later
    // cannot be left over from the first load.
    model.library().setAllSummaries({});
    EXPECT_TRUE(model.library().allTags().empty());
    EXPECT_TRUE(model.library().countsByProject().empty());
    model.library().setAllSummaries(summaries);
    // The second, equal assignment is deliberate. One secret tagged x must still count as 1;
    // adding to the old counts instead of starting over would give 2.
    model.library().setAllSummaries(summaries);
    EXPECT_EQ(model.library().allTags(), (std::vector<TagCount>{{"x", 1}}));
    EXPECT_EQ(model.library().countsByProject().at("shared"), 1);
    EXPECT_EQ(model.library().sharedNames(), std::set<std::string>{"A"});
}

TEST_F(AppModelConstruction, StartingAnEditDropsAPendingDeleteConfirmation) {
    addSecret("shared", "A");
    auto& model = loadedModel();
    model.deletionArea().setPendingDelete(model.library().allSummaries());
    // Reporting no unsaved changes keeps the confirmation. Only the report of an edit, two lines
    // on, drops it.
    model.selection().setDetailHasUnsavedChanges(false);
    EXPECT_TRUE(model.deletionArea().pendingDelete());
    model.selection().setDetailHasUnsavedChanges(true);
    EXPECT_FALSE(model.deletionArea().pendingDelete());
}

TEST_F(AppModelConstruction, ClosingTheImportSheetForgetsItsFileEvenWhenClosed) {
    auto& model = makeModel();
    model.importArea().setImportFile(std::filesystem::path("/tmp/a.env"));
    // The sheet was never opened, so this sets false over false. The file must be forgotten even
    // so, which means the setter cannot skip its clean-up when the value is equal.
    model.importArea().setShowingImport(false);
    EXPECT_FALSE(model.importArea().importFile());
}

TEST_F(AppModelConstruction, AttachingABackupControllerHandsItTheKeyChangeRefusal) {
    auto& model = makeModel();
    EXPECT_EQ(model.backups(), nullptr);
    // The controller itself is covered by its own tests; here only the hand-over matters.
    auto controller = makeBackupController();
    // The recorder starts after the controller is made, so the single change it counts is the
    // attachment. The model gets a plain pointer, and the local variable stays the owner.
    FieldRecorder changes(model);
    model.setBackups(controller.get());
    EXPECT_EQ(model.backups(), controller.get());
    EXPECT_EQ(changes.count(Field::backups), 1);
}

} // namespace
} // namespace orrindel::testing
