/*
 * Runs a whole application object inside the test process and checks launch, links handed over by
 * a second start, the choice between setup and main window, alerts, quitting and the menu bar.
 * Each test builds an AppHarness and calls start(). All but one then spin the event loop until
 * launchWorkFinished(), because the model's loaded state and the windows can be relied on only
 * after that. Results are read from the model, from the live widgets, and from what the harness
 * records: steps for the launch work and replies for the answers to quit requests. Effects that
 * arrive through the event loop are waited for with spinUntil, while those checked directly must
 * happen within the call itself.
 */
#include "app/shell/views/OrrindelApp.h"
#include "app/accessibility/AccessibleAnnouncer.h"
#include "app/application/AppModel.h"
#include "app/backups/BackupSettings.h"
#include "app/editing/EditingModel.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/filechanges/views/FileChangesListModel.h"
#include "app/filechanges/views/FileChangesView.h"
#include "app/filechanges/views/FilePreviewSheet.h"
#include "app/loading/LibraryModel.h"
#include "app/main/BackupWarningBar.h"
#include "app/main/MainWindow.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/main/SidebarListModel.h"
#include "app/main/TrashListModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/OnboardingView.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/shell/Activation.h"
#include "app/shell/views/DialogPanels.h"
#include "app/shell/views/OrrindelCommands.h"
#include "app/shell/views/PasswordAuthenticator.h"
#include "app/shell/views/SceneWindow.h"
#include "app/shell/views/SettingsView.h"
#include "app/shell/views/SystemClipboard.h"
#include "app/transfer/ImportModel.h"
#include "core/backup/BackupKeyRecord.h"
#include "core/platform/AppHandOff.h"
#include "core/store/InMemoryStore.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/app/shell/views/AlertAnswers.h"
#include "tests/app/shell/views/AppHarness.h"
#include "tests/app/support/FakeServices.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <thread>

using namespace orrindel;
using orrindel::testing::answerAlertWith;
namespace fs = std::filesystem;

namespace {

using orrindel::testing::AppHarness;
using orrindel::testing::spinUntil;

// Notes whether a widget of the window named "main" has been painted yet.
class PaintWatch : public QObject {
  public:
    // The filter sits on the application object, so it sees events for windows that don't exist
    // yet when the watch is made.
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An application-wide filter also receives events for objects that aren't widgets. The
        // cast gives null for those, and the condition below tests it before window() is called.
        auto* widget = qobject_cast<QWidget*>(watched);
        // window() returns the top-level ancestor, so the paint of a nested child counts as well
        // as that of the window itself.
        if (event->type() == QEvent::Paint && widget && widget->window()->objectName() == "main")
            painted = true;
        // Returning false passes the event on. Returning true would swallow it, and the widgets
        // would never be drawn.
        return false;
    }
    // Goes from false to true once and is never reset, so reading it at a given moment tells
    // whether a paint happened before then.
    bool painted = false;
};

} // namespace

TEST(OrrindelApp, TheFirstWindowRunsTheLaunchWorkOnceAndTheMainWindowHasItsShape) {
    AppHarness h;
    h.app->start();
    // The launch work goes on in the event loop after start() returns, so the loop has to be spun
    // here before anything is checked.
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    QWidget* main = h.app->windows().window("main");
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), "Orrindel");
    EXPECT_EQ(main->minimumSize(), QSize(860, 500));
    EXPECT_EQ(main->size(), QSize(1040, 680));

    // Two more windows are opened after the launch, because opening a window must not set off the
    // launch work again.
    QWidget* settings = h.app->windows().open("settings");
    ASSERT_TRUE(settings);
    QWidget* setup = h.app->windows().open("setup");
    EXPECT_EQ(setup->windowTitle(), "Set Up Orrindel");
    // Gives a wrongly repeated launch the chance to show itself: twenty rounds of up to about 5 ms
    // each. Without them the check on the steps could pass before a queued second reload had run.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(h.steps, std::vector<std::string>{"reload"}) << "the launch work ran once";
}

TEST(OrrindelApp, ReopenFromASecondStartBringsTheMainWindowBack) {
    AppHarness h;
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    // The pointer is kept across close(), which only hides the window, so that the last line can
    // compare it with the window found after reopening.
    QWidget* main = h.app->windows().window("main");
    main->close();
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(h.send("reopen"));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(h.app->windows().window("main"), main) << "the same window, not a second one";
}

TEST(OrrindelApp, ALinkBringsTheMainWindowForward) {
    AppHarness h;
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    // Closed first, so that being visible afterwards can only come from the link.
    h.app->windows().window("main")->close();
    EXPECT_TRUE(h.send("orrindel://import?project=a&path=/x/.env&namespace=test"));
    EXPECT_TRUE(h.app->windows().window("main")->isVisible());
}

TEST(OrrindelApp, ALinkIsAnsweredWithWhatTheWindowShowsOnceTheLaunchHasHandledIt) {
    // The same link is sent in two states: with setup finished it is taken, and with setup still
    // open it is refused with a text that tells the user what to do first.
    struct Case {
        bool onboarded;
        HandOffAnswer answer;
    } cases[] = {
        {true, HandOffAnswer::taken()},
        {false, HandOffAnswer::refused("Import can't open right now. Finish or skip setup first, "
                                       "then run kelto import again.")},
    };
    // A new harness for each case, since the onboarded flag is fixed when the harness is built.
    for (const auto& c : cases) {
        AppHarness h(c.onboarded);
        h.app->start();
        // Sent at once: the link waits for the launch work, and so does its answer.
        const std::string link = "orrindel://import?project=a&path=/x/.env&namespace=test";
        // Sends the link and gives back the answer line. The launch has to be over by the time
        // this returns, which is why the next line checks it without spinning.
        EXPECT_EQ(orrindel::testing::handOverLineAnswer(h.root, link), c.answer);
        EXPECT_TRUE(h.app->launchWorkFinished());
        if (!c.onboarded) {
            // The refusal sent back and the alert in the window agree: the answer begins with the
            // alert's title, "Import can't open right now", and goes on with the advice.
            ASSERT_TRUE(h.app->model().alert());
            EXPECT_EQ(h.app->model().alert()->title, "Import can't open right now");
        } else {
            EXPECT_TRUE(h.app->model().importArea().showingImport());
        }
    }
}

// The system would stop at the NUL and open /etc/shadow; the window says what it says of any link
// that isn't a kelto import, and so does the answer.
TEST(OrrindelApp, ALinkWhosePathHoldsAControlCharacterIsRefused) {
    AppHarness h;
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    // The control characters are percent-encoded, %00 for NUL and %0A for a newline, so they
    // appear only once the link is decoded. Taken as a whole string, each path still ends in
    // "/.env", so a look at the ending alone would let both through.
    for (const std::string path : {"/etc/shadow%00/.env", "/tmp/a%0Ab/.env"}) {
        const std::string link = "orrindel://import?project=a&path=" + path + "&namespace=test";
        EXPECT_EQ(orrindel::testing::handOverLineAnswer(h.root, link),
                  HandOffAnswer::refused("Couldn't open this import. The link wasn't a valid kelto "
                                         "import. Run kelto import again in the project's folder."))
            << path;
        // The answer alone isn't enough: the import must not have opened behind the refusal
        // either.
        EXPECT_FALSE(h.app->model().importArea().showingImport()) << path;
    }
}

TEST(OrrindelApp, AFirstStartOnAnEmptyStoreOpensTheSetupWindowInsteadOfTheMainWindow) {
    // The false argument starts the harness with setup not yet done, which is what makes the
    // launch choose the setup window.
    AppHarness h(false);
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    EXPECT_TRUE(h.app->model().showsOnboarding());
    QWidget* setup = h.app->windows().window("setup");
    ASSERT_TRUE(setup);
    EXPECT_TRUE(setup->isVisible());
    EXPECT_EQ(setup->windowTitle(), "Set Up Orrindel");
}

TEST(OrrindelApp, AStartAfterTheSetupOpensTheMainWindowWithTheStoreLoaded) {
    AppHarness h;
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    EXPECT_FALSE(h.app->model().showsOnboarding());
    // A window that was never opened is looked up as null, so this proves that setup wasn't even
    // created, not just that it is hidden.
    EXPECT_EQ(h.app->windows().window("setup"), nullptr);
    EXPECT_NE(std::find(h.app->model().library().projects().begin(),
                        h.app->model().library().projects().end(), "web"),
              h.app->model().library().projects().end());
    // Compares addresses: the model must work with the application's own backups object and not a
    // second one with a state of its own.
    EXPECT_EQ(h.app->model().backups(), &h.app->backups());
}

TEST(OrrindelApp, TheLaunchAndEveryReturnLookAgainAtTheInstalledCommand) {
    // Setup finished earlier with kelto installed: the link in ~/.local/bin leads to this program.
    AppHarness h;
    // The directory is taken from the model's home, the same place the setup code looks in, and
    // the link is made before start() so that the launch finds it.
    const fs::path bin = h.app->model().home() / ".local/bin";
    fs::create_directories(bin);
    // The link has to lead to the running program, which here is the test executable.
    fs::create_symlink(QCoreApplication::applicationFilePath().toStdString(), bin / "kelto");
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    OnboardingModel& setup = h.app->model().onboardingArea();
    EXPECT_EQ(setup.onboardingSnapshot().kelto, CommandLinkStatus::installed);
    // Copied into a local so that begin() and end() below belong to the same container.
    const auto open = setup.onboardingProgress().openSteps();
    EXPECT_EQ(std::find(open.begin(), open.end(), OnboardingStep::kelto), open.end())
        << "Get Started offers to install kelto again";

    // Removed while the application was in the background: coming back notices.
    fs::remove(bin / "kelto");
    // Called directly instead of waiting for the window system to switch applications. The
    // snapshot doesn't follow the file system by itself; this call makes it look again.
    applicationBecameActive(h.app->model());
    EXPECT_EQ(setup.onboardingSnapshot().kelto, CommandLinkStatus::notInstalled);
}

TEST(OrrindelApp, TheSetupWindowShowsABackupProblemAboveItsPages) {
    AppHarness h(false);
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    QWidget* window = h.app->windows().window("setup");
    ASSERT_TRUE(window);
    auto* bar = window->findChild<BackupWarningBar*>();
    ASSERT_TRUE(bar) << "the setup window has no backup warning bar";
    // The bar is part of the window from the start and merely hidden, so it can be found before
    // there is a warning.
    EXPECT_FALSE(bar->isVisible()) << "nothing is wrong yet";

    // Backups were turned on with another key than the one this computer confirmed.
    h.app->settings().setText(BackupSettings::confirmedBackupKeyFingerprint, "00");
    // Made-up key material; what matters is that its fingerprint differs from the confirmed "00",
    // which is what raises the warning.
    const BackupKeyRecord record{
        .publicKey = Bytes(32, 1), .fingerprint = Bytes(32, 2), .salt = Bytes(16, 3), .rounds = 1};
    h.app->backups().applyKeyItem(record.item(*h.store));
    const auto warning = h.app->backups().warning();
    ASSERT_TRUE(warning);
    // The warning is set as soon as the item is applied, but the bar may follow later through the
    // event loop, hence the wait.
    ASSERT_TRUE(spinUntil([&] { return bar->isVisible(); }));
    EXPECT_EQ(bar->messageLabel()->text().toStdString(), *warning);
    auto* pages = window->findChild<OnboardingView*>();
    ASSERT_TRUE(pages);
    // Both points are mapped into the window's coordinates, as the two widgets may have different
    // parents. The bar's lower edge must not lie below the top of the pages: a bar at y 0 with a
    // height of 40 gives 40, so the pages have to start at 40 or further down.
    EXPECT_LE(bar->mapTo(window, QPoint(0, bar->height())).y(), pages->mapTo(window, QPoint()).y());
}

TEST(OrrindelApp, QuitWithUnsavedInputAsksFirst) {
    AppHarness h;
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    // One id is enough to count as unsaved input; no real sheet has to be open.
    h.app->model().sheets().setTypedInputSheets({QUuid::createUuid()});

    // The answer has to be arranged before the quit is requested, so that it is in place when the
    // alert comes up.
    answerAlertWith("Keep Editing");
    h.app->delegate().requestQuit();
    // The reply comes only after the alert is answered. Replies pile up in the harness, so the
    // first request is waited for as size 1 and the second below as size 2.
    ASSERT_TRUE(spinUntil([&] { return h.replies.size() == 1; }));
    EXPECT_EQ(h.replies.back(), false);

    answerAlertWith("Discard and Quit");
    h.app->delegate().requestQuit();
    ASSERT_TRUE(spinUntil([&] { return h.replies.size() == 2; }));
    EXPECT_EQ(h.replies.back(), true);
}

TEST(OrrindelApp, QuitWithNothingUnsavedEndsAtOnce) {
    AppHarness h;
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    h.app->delegate().requestQuit();
    // Checked without spinning the event loop: with nothing to ask about, the reply must come
    // within requestQuit() itself.
    EXPECT_EQ(h.replies, std::vector<bool>{true});
}

namespace {

// Replaces the file's content. The temporary stream is closed at the end of the statement, so the
// text is on file when the function returns. The parent directory must exist already, as a stream
// doesn't create it.
void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Reads the bytes unchanged, whitespace and line ends included. A file that can't be opened reads
// as an empty string.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Searches all descendants and skips boxes that are hidden, since a closed message box can live on
// as a child. Null means that none is showing, which lets callers use the function as a condition
// to wait for. The window itself must not be null.
QMessageBox* visibleSheetOn(QWidget* window) {
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

} // namespace

TEST(OrrindelApp, ClosingTheMainWindowWithTypedInputAsksInASheet) {
    AppHarness h;
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    QWidget* main = h.app->windows().window("main");
    h.app->model().sheets().setTypedInputSheets({QUuid::createUuid()});
    // With typed input about, close() must not hide the window; it leads to the question, which
    // the checks below wait for.
    main->close();
    ASSERT_TRUE(spinUntil([&] { return visibleSheetOn(main) != nullptr; }));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(visibleSheetOn(main)->text(), "Discard what you entered?");
}

TEST(OrrindelApp, WhileSetupShowsTheModelsAlertAppearsOnTheSetupWindowOnly) {
    AppHarness h;
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    // The harness starts with setup done, so setup is switched on while the main window is already
    // showing.
    h.app->model().onboardingArea().setShowsOnboarding(true);
    // The change of windows goes through the event loop, and the setup window may not exist at
    // first, so its pointer is tested before its visibility.
    ASSERT_TRUE(spinUntil([&] {
        QWidget* setup = h.app->windows().window("setup");
        return setup && setup->isVisible() && !h.app->windows().window("main")->isVisible();
    }));
    h.app->model().setAlert(AppAlert::make("Changes are paused", "Finish setting up first."));
    QWidget* setup = h.app->windows().window("setup");
    ASSERT_TRUE(spinUntil([&] { return visibleSheetOn(setup) != nullptr; }));
    // Looked at only once the alert is up on the setup window; earlier, finding nothing on the
    // main window would prove little.
    EXPECT_EQ(visibleSheetOn(h.app->windows().window("main")), nullptr);
    QMessageBox* alert = visibleSheetOn(setup);
    EXPECT_EQ(alert->text(), "Changes are paused");
    // Clicking the button has to clear the model's alert at once, as the next line doesn't spin
    // the loop.
    alert->buttons().front()->click();
    EXPECT_FALSE(h.app->model().alert().has_value());
}

TEST(OrrindelApp, TheMainWindowShowsTheLoadedStoreAndTheModelHasTheDesktopsServices) {
    AppHarness h;
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    // The registered window is a SceneWindow wrapped around its content, so the MainWindow is
    // reached in two steps, each of them a checked cast.
    auto* scene = qobject_cast<SceneWindow*>(h.app->windows().window("main"));
    ASSERT_TRUE(scene);
    auto* main = qobject_cast<MainWindow*>(scene->content());
    ASSERT_TRUE(main) << "the main window holds the main window's content";
    QStringList rows;
    auto* model = main->sidebar()->rows();
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row).data().toString();
    EXPECT_TRUE(rows.contains("web")) << rows.join(", ").toStdString();
    // This harness is built without injected services, so the application has to supply its own. A
    // dynamic_cast to the wrong type gives null, which makes each of these a check of the concrete
    // type.
    EXPECT_TRUE(dynamic_cast<PasswordAuthenticator*>(h.app->model().authenticator()))
        << "without an injected authenticator the owner's password is asked for";
    EXPECT_TRUE(dynamic_cast<SystemClipboard*>(h.app->model().clipboard()))
        << "without an injected clipboard the desktop's is used";
    EXPECT_TRUE(dynamic_cast<AccessibleAnnouncer*>(&h.app->model().announcer()))
        << "copies are announced to assistive technologies";
    EXPECT_TRUE(dynamic_cast<DialogPanels*>(&h.app->model().panels()))
        << "files are chosen in the desktop's file dialogs";
}

TEST(OrrindelApp, QuittingRemovesAValueWeCopiedButNotALaterCopyOfAnotherProgram) {
    for (bool otherProgramCopiedLater : {false, true}) {
        // The test shares ownership of the clipboard with the application, so it can change it as
        // another program would and still read it after the quit.
        auto clipboard = std::make_shared<fakes::FakeClipboard>();
        AppHarness h(true, {.authenticator = std::make_shared<fakes::FakeAuthenticator>(),
                            .clipboard = clipboard});
        // Added before start(), so that the launch's load already lists the secret.
        h.store->addSecret({"web", "TOKEN", {'s', '3'}, {}});
        h.app->start();
        ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
        auto summary = std::find_if(h.app->model().library().allSummaries().begin(),
                                    h.app->model().library().allSummaries().end(),
                                    [](const SecretSummary& s) { return s.name == "TOKEN"; });
        ASSERT_NE(summary, h.app->model().library().allSummaries().end());
        // Empty until the callback runs, which keeps "not answered yet" apart from "answered with
        // false".
        std::optional<bool> copied;
        h.app->model().editingArea().copyValue(*summary, [&](bool ok) { copied = ok; });
        ASSERT_TRUE(spinUntil([&] { return copied.has_value(); }));
        ASSERT_TRUE(*copied);
        EXPECT_EQ(clipboard->text(), QString("s3"));
        EXPECT_TRUE(clipboard->concealed());
        if (otherProgramCopiedLater)
            clipboard->copyFromOtherProgram("mine");

        h.app->delegate().requestQuit();
        ASSERT_EQ(h.replies, std::vector<bool>{true});
        // The harness only records the quit reply and the process goes on, so the last step before
        // exit is called by hand. Afterwards the copied "s3" must be gone, but a later "mine" must
        // stay.
        h.app->delegate().willTerminate();
        if (otherProgramCopiedLater)
            EXPECT_EQ(clipboard->text(), QString("mine"));
        else
            EXPECT_FALSE(clipboard->text().has_value());
    }
}

TEST(OrrindelApp, AReviewOfFileChangesShowsOverTheMainWindowAndItsChangeIsListedInSettings) {
    AppHarness h;
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    const fs::path agentFile = h.app->model().home() / ".claude/CLAUDE.md";
    fs::create_directories(agentFile.parent_path());
    // Gives the file some text of the user's own, so that the change under review is made to an
    // existing file.
    writeText(agentFile, "# Mine\n");

    h.app->model().fileChangesArea().addAgentInstructions();
    QWidget* main = h.app->windows().window("main");
    FilePreviewSheet* sheet = nullptr;
    // The sheet is created some time after the request, so each round searches again and keeps a
    // sheet only if it is visible.
    ASSERT_TRUE(spinUntil([&] {
        for (auto* found : main->findChildren<FilePreviewSheet*>())
            if (found->isVisible())
                sheet = found;
        return sheet != nullptr;
    }));
    EXPECT_EQ(sheet->confirmButton()->text(), "Add Instructions");
    sheet->confirmButton()->click();
    ASSERT_TRUE(spinUntil([&] { return visibleSheetOn(main) != nullptr; }));
    EXPECT_EQ(visibleSheetOn(main)->text(), "Agent instructions");
    // Checks only that confirming changed the file, not the wording that was added.
    EXPECT_NE(readText(agentFile), "# Mine\n");

    auto* settings = qobject_cast<SceneWindow*>(h.app->windows().open("settings"));
    ASSERT_TRUE(settings);
    auto* view = qobject_cast<SettingsView*>(settings->content());
    ASSERT_TRUE(view);
    view->selectTab(SettingsTab::fileChanges);
    auto* changes = qobject_cast<FileChangesView*>(view->content(SettingsTab::fileChanges));
    ASSERT_TRUE(changes) << "the File Changes tab lists the File History";
    // One confirmed change must give one row. The list may fill after the tab is shown, so the
    // count is waited for.
    ASSERT_TRUE(spinUntil([&] { return changes->rows()->rowCount() == 1; }));
}

TEST(OrrindelApp, TheLaunchLoadsOnceTheWindowIsOnScreenAndItsOwnActivationLoadsNoMore) {
    AppHarness h;
    // Made before start(), as a watch installed later could miss the first paint.
    PaintWatch watch;
    std::optional<bool> paintedBeforeLoad;
    // Runs at the moment of the launch's load and records whether a paint came first. It stays
    // empty if the hook never runs, so the comparison with true below fails both for a load that
    // came too early and for one that never came.
    h.atLaunchLoad = [&] { paintedBeforeLoad = watch.painted; };
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    EXPECT_EQ(paintedBeforeLoad, std::optional<bool>(true))
        << "the window is painted before the keyring is read";

    // The count is taken after the launch, so any listing that the activation adds shows up as a
    // difference.
    const int listingsAfterLaunch = h.store->listings;
    ASSERT_TRUE(
        spinUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    // Lets work queued by the activation run before the count is compared; otherwise a second load
    // could come just after the check.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(h.store->listings, listingsAfterLaunch)
        << "the window's first activation doesn't load the keyring a second time";
    // Shows that the activation did reach the model, so the unchanged count isn't due to an
    // activation that got lost.
    EXPECT_TRUE(h.app->model().onboardingArea().appIsActive());
}

TEST(OrrindelApp, TheMenuBarsDeleteAsksAboutTheSelectedRecentlyDeletedRow) {
    AppHarness h;
    h.store->addSecret({"web", "TOKEN", {'s'}, {}});
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    AppModel& model = h.app->model();
    // Deletes through safe(), underneath the model's lists, which is why the reload must follow
    // before the row can be expected.
    model.safe().deleteSecret("web", "TOKEN");
    model.reload();
    model.selection().setSidebarSelection(SidebarItem::recentlyDeleted());

    auto* scene = qobject_cast<SceneWindow*>(h.app->windows().window("main"));
    ASSERT_TRUE(scene);
    scene->activateWindow();
    // Keyboard focus takes effect only in an active window, and the list needs it further down.
    ASSERT_TRUE(QTest::qWaitForWindowActive(scene));
    auto* main = qobject_cast<MainWindow*>(scene->content());
    ASSERT_TRUE(spinUntil([&] { return main->recentlyDeleted() != nullptr; }));
    RecentlyDeletedView* view = main->recentlyDeleted();
    ASSERT_EQ(view->rows()->rowCount(), 1);
    view->list()->setCurrentIndex(view->rows()->index(0));
    view->list()->setFocus();

    auto* commands = scene->findChild<OrrindelCommands*>();
    ASSERT_TRUE(commands);
    // Brings the actions up to date right away instead of waiting for the event loop to do it.
    commands->refresh();
    QAction* remove = commands->action(OrrindelCommands::Item::deleteSecret);
    // Has to hold before trigger(), because triggering a disabled action does nothing and the test
    // would then fail further down for a less clear reason.
    ASSERT_TRUE(remove->isEnabled()) << "the Recently Deleted list offers Delete… to the menu bar";
    remove->trigger();
    // The menu item only opens the question; nothing has been confirmed at this point.
    ASSERT_TRUE(view->confirmation());
    EXPECT_EQ(view->confirmation()->text(), "Delete TOKEN now?");
}
