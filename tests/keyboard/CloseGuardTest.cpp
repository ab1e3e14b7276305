// Closing a window with unsaved input asks first; the model's alerts show on exactly one window.

#include "app/shell/views/CloseGuard.h"
#include "app/common/WindowPresentations.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/transfer/ExportModel.h"
#include "tests/app/support/ModelFixture.h"
#include "tests/keyboard/Keys.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <xcb/xcb.h>

namespace orrindel {
namespace {

using testing::buttonTitled;

// Drives two pieces of window code against a loaded model: CloseGuard, which lets a close through
// or puts a sheet on the window first, and WindowPresentations, which turns the model's alerts,
// notices and sheet requests into dialogs. The tests set state in the model, wait for a box to
// appear or go, press its buttons and read the model back. Both fixtures load the model before
// they attach the object under test to a window. Waits go through settles, which handles events
// until the condition holds, or returns false after 30 seconds.
bool settles(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 30'000);
}

// Searches all the window's descendants; a box that was closed may still be a child, so only a
// visible one counts. Null when none shows.
QMessageBox* sheetOn(QWidget* window) {
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

class CloseGuardTest : public testing::ModelFixture {
  protected:
    void SetUp() override {
        // Past the guided setup, which a first load would otherwise show.
        settings->setText(QStringLiteral("onboardingState"), QStringLiteral("finished"));
        loadedModel();
        // No pointer is kept: a test that needs the guard gets it from the window with
        // CloseGuard::of.
        new CloseGuard(&window, model.get());
        window.resize(600, 400);
        window.show();
        // A fatal failure here keeps the test body from running, so the tests start with a window
        // that is on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
};

TEST_F(CloseGuardTest, NothingUnsavedClosesAtOnceAndCountsTheClose) {
    int before = model->selection().windowCloseGeneration();
    // There is no wait after this: with nothing unsaved, the window must be hidden and the close
    // counted by the time close() returns.
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(model->selection().windowCloseGeneration(), before + 1);
}

TEST_F(CloseGuardTest, UnsavedEditsAskInASheetAndReturnKeepsEditing) {
    store->createProject("web");
    store->addSecret({"web", "API_KEY", {'v'}, {}});
    model->reload();
    model->selection().setSidebarSelection(SidebarItem::project("web"));
    // A secret's ID is its project and name joined by a slash; the sheet's question below shows
    // only the name, API_KEY.
    model->selection().setSelectedSecretIDs({"web/API_KEY"});
    model->selection().setDetailHasUnsavedChanges(true);
    int before = model->selection().windowCloseGeneration();

    window.close();
    ASSERT_TRUE(settles([&] { return sheetOn(&window) != nullptr; }));
    QMessageBox* sheet = sheetOn(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->text(), "Discard unsaved changes to API_KEY?");
    EXPECT_EQ(sheet->informativeText(), "Your edits have not been saved.");
    ASSERT_EQ(sheet->buttons().size(), 2);
    EXPECT_EQ(sheet->defaultButton()->text(), "Keep Editing");
    EXPECT_TRUE(buttonTitled(sheet, "Discard and Close"));

    // Return presses the default button, here Keep Editing, so the close is dropped: the edits
    // stay marked unsaved and the close counter doesn't move.
    QTest::keyClick(sheet, Qt::Key_Return);
    ASSERT_TRUE(settles([&] { return sheetOn(&window) == nullptr; }));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(model->selection().detailHasUnsavedChanges());
    EXPECT_EQ(model->selection().windowCloseGeneration(), before);
}

TEST_F(CloseGuardTest, DiscardAndCloseThrowsTheInputAwayAndCloses) {
    // A made-up ID stands for a sheet with typed input; no such sheet is open. As no secret is
    // being edited, the question speaks of what was entered.
    model->sheets().setTypedInputSheets({QUuid::createUuid()});
    int discards = model->selection().discardGeneration();
    window.close();
    ASSERT_TRUE(settles([&] { return sheetOn(&window) != nullptr; }));
    QMessageBox* sheet = sheetOn(&window);
    EXPECT_EQ(sheet->text(), "Discard what you entered?");
    EXPECT_EQ(sheet->informativeText(), "The open sheet has input that has not been saved.");
    buttonTitled(sheet, "Discard and Close")->click();
    ASSERT_TRUE(settles([&] { return !window.isVisible(); }));
    EXPECT_TRUE(model->sheets().typedInputSheets().empty());
    EXPECT_EQ(model->selection().discardGeneration(), discards + 1);
}

TEST_F(CloseGuardTest, InputOnlyInTheSettingsWindowDoesNotStopTheClose) {
    // This set is separate from typedInputSheets, so the close goes through although it holds an
    // ID.
    model->sheets().setSettingsTypedInputSheets({QUuid::createUuid()});
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(CloseGuardTest, TheWindowsOwnRefusalKeepsItOpenWithoutAsking) {
    // The window's own check comes before the question about unsaved input: the flag below is set
    // too, yet no sheet may appear.
    CloseGuard::of(&window)->setShouldClose([](QWidget*) { return false; });
    model->selection().setDetailHasUnsavedChanges(true);
    window.close();
    // Gives a sheet opened from the event loop the chance to appear, so that finding none below
    // means something.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(sheetOn(&window), nullptr);
}

TEST_F(CloseGuardTest, AClosingWithoutAskingStillCountsAndSkipsTheQuestion) {
    model->selection().setDetailHasUnsavedChanges(true);
    int before = model->selection().windowCloseGeneration();
    // With the flag set, close() would ask; this way skips the sheet but still raises the close
    // counter by one.
    CloseGuard::closeDirectly(&window);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(model->selection().windowCloseGeneration(), before + 1);
}

// Two windows present the same model. The bool given to WindowPresentations is true for the setup
// window, and showsOnboarding decides which of the two shows a request.
class PresentationsTest : public testing::ModelFixture {
  protected:
    void SetUp() override {
        // Past the guided setup, which a first load would otherwise show.
        settings->setText(QStringLiteral("onboardingState"), QStringLiteral("finished"));
        loadedModel();
        for (auto* w : {&main, &setup}) {
            w->resize(500, 400);
            w->show();
        }
        mainShows = new WindowPresentations(*model, false, &main);
        setupShows = new WindowPresentations(*model, true, &setup);
        QCoreApplication::processEvents();
    }
    QWidget main;
    QWidget setup;
    WindowPresentations* mainShows;
    WindowPresentations* setupShows;
};

TEST_F(PresentationsTest, WhileSetupShowsAlertsAppearOnlyOnTheSetupWindowAndOkClearsThem) {
    model->onboardingArea().setShowsOnboarding(true);
    model->setAlert(AppAlert::make("Couldn't Save", "The keyring is locked."));
    ASSERT_TRUE(settles([&] { return setupShows->alertBox() != nullptr; }));
    EXPECT_EQ(mainShows->alertBox(), nullptr);
    QMessageBox* box = setupShows->alertBox();
    EXPECT_EQ(box->parentWidget(), &setup);
    EXPECT_EQ(box->text(), "Couldn't Save");
    EXPECT_EQ(box->informativeText(), "The keyring is locked.");

    // OK clears the alert in the model, and the box is gone too by the time click() returns.
    buttonTitled(box, "OK")->click();
    EXPECT_FALSE(model->alert().has_value());
    EXPECT_EQ(setupShows->alertBox(), nullptr);
}

TEST_F(PresentationsTest, AnAlertWithoutATitleStillShowsItsMessageAndOk) {
    model->setAlert(AppAlert::make("", "Something went wrong."));
    ASSERT_TRUE(settles([&] { return mainShows->alertBox() != nullptr; }));
    QMessageBox* box = mainShows->alertBox();
    // With no title, the message takes the title's place as the main text instead of being the
    // informative text.
    EXPECT_EQ(box->text(), "Something went wrong.");
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().front()->text(), "OK");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(model->alert().has_value());
}

TEST_F(PresentationsTest, WhenSetupEndsTheOpenAlertMovesToTheMainWindow) {
    model->onboardingArea().setShowsOnboarding(true);
    model->exportArea().setExportNotice(AppAlert::make("Exported", "3 secrets written."));
    ASSERT_TRUE(settles([&] { return setupShows->noticeBox() != nullptr; }));
    // The box leaves one window and opens on the other. Closing it on the setup window must not
    // clear the notice as OK would, or the main window would have nothing to show.
    model->onboardingArea().setShowsOnboarding(false);
    ASSERT_TRUE(settles([&] { return mainShows->noticeBox() != nullptr; }));
    EXPECT_EQ(setupShows->noticeBox(), nullptr);
    EXPECT_TRUE(model->exportArea().exportNotice().has_value()) << "moving is no dismissal";
}

TEST_F(PresentationsTest, ARequestWaitsWhileItsWindowIsClosedAndShowsWhenItOpens) {
    main.hide();
    model->setAlert(AppAlert::make("Later", "Shown when the window opens."));
    QCoreApplication::processEvents();
    EXPECT_EQ(mainShows->alertBox(), nullptr);
    // The alert isn't set again: it waited in the model, and showing the window is enough.
    main.show();
    ASSERT_TRUE(settles([&] { return mainShows->alertBox() != nullptr; }));
}

// Keeps from the application the X server's notice that a window has been mapped, which is what
// exposes it: as a window manager that maps a window again right after it was hidden, and never
// exposes it.
class MapNoticeLost : public QAbstractNativeEventFilter {
  public:
    // winId() creates the native window if there is none yet, so there is an ID to compare with
    // before the window is first shown.
    explicit MapNoticeLost(const QWidget& window)
        : window_(static_cast<xcb_window_t>(window.winId())) {
        qApp->installNativeEventFilter(this);
    }
    ~MapNoticeLost() override { qApp->removeNativeEventFilter(this); }
    // The application holds a pointer to this very object, so a copy would not be installed, yet
    // its destructor would act as if it were.
    MapNoticeLost(const MapNoticeLost&) = delete;
    MapNoticeLost& operator=(const MapNoticeLost&) = delete;

    // Returning true stops Qt from handling the event; false lets it through, as for the map
    // notices of other windows.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit of response_type marks an event that a client sent with SendEvent. Masking
        // it off matches both kinds: XCB_MAP_NOTIFY is 19, so 19 and 147 (128 + 19) both count.
        return (event->response_type & ~0x80) == XCB_MAP_NOTIFY &&
               reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window_;
    }

  private:
    xcb_window_t window_;
};

TEST_F(PresentationsTest, ARequestShowsOnAWindowThatIsShownButNeverExposed) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // Made only after the first exposure, so it is the map notice of the second show that gets
    // lost.
    const MapNoticeLost lost(main);
    main.hide();
    // Waits for the hide to take effect; otherwise the window could still count as exposed from
    // before when the alert is set.
    ASSERT_TRUE(settles([&] { return !main.windowHandle()->isExposed(); }));
    model->setAlert(AppAlert::make("Later", "Shown when the window opens."));
    main.show();
    ASSERT_TRUE(settles([&] { return mainShows->alertBox() != nullptr; }));
    // Confirms the premise: had the window been exposed, the box could have come the usual way and
    // the test would prove nothing.
    EXPECT_FALSE(main.windowHandle()->isExposed()) << "the window was exposed after all";
    EXPECT_TRUE(mainShows->alertBox()->isVisible());
}

// A window the window manager never frames, nor ever exposes: one that bypasses the window
// manager, whose map notice is lost. Its request shows once it has shown for a while, not never.
TEST_F(PresentationsTest, ARequestShowsOnAWindowThatIsNeverFramedNorExposed) {
    // The main window shows no alert of its own meanwhile.
    main.hide();
    QWidget unframed(nullptr, Qt::Window | Qt::X11BypassWindowManagerHint);
    unframed.resize(500, 400);
    unframed.winId();
    auto* shows = new WindowPresentations(*model, false, &unframed);
    // Has to be in place before show(), or the map notice gets through.
    const MapNoticeLost lost(unframed);
    model->setAlert(AppAlert::make("Later", "Shown when the window opens."));
    unframed.show();
    ASSERT_TRUE(settles([&] { return shows->alertBox() != nullptr; }))
        << "the request still waits for the window";
    EXPECT_FALSE(unframed.windowHandle()->isExposed()) << "the window was exposed after all";
    EXPECT_TRUE(unframed.windowHandle()->frameMargins().isNull())
        << "the window manager framed the window after all";
    EXPECT_TRUE(shows->alertBox()->isVisible());
}

TEST_F(PresentationsTest, ASheetFollowsItsRequestAndCoversTheDetailWhileItIsUp) {
    // Only the add-secret sheet gets a maker. It gives the dialog the window as parent, which is
    // how the search below finds it.
    auto* shows = new WindowPresentations(
        *model, false, &main,
        WindowPresentations::Sheets{
            .addSecret = [](AppModel&, QWidget* window) { return new QDialog(window); },
        });
    model->sheets().setShowingAddSecret(true);
    ASSERT_TRUE(settles([&] { return !model->sheets().sheetsOverDetail().empty(); }));
    QDialog* sheet = nullptr;
    for (QDialog* dialog : main.findChildren<QDialog*>())
        if (dialog->isVisible())
            sheet = dialog;
    ASSERT_TRUE(sheet);
    // Closing the sheet from its own side clears the request in the model at once; the detail may
    // be uncovered later, hence the wait.
    sheet->reject();
    EXPECT_FALSE(model->sheets().showingAddSecret());
    ASSERT_TRUE(settles([&] { return model->sheets().sheetsOverDetail().empty(); }));
    delete shows;
}

} // namespace
} // namespace orrindel
