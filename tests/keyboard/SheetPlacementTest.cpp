#include "app/backups/BackupRestoreSession.h"
#include "app/backups/views/BackupRestoreSheet.h"
#include "app/backups/views/BackupSettingsView.h"
#include "app/backups/views/TurnOnSheet.h"
#include "app/deleting/DeletionModel.h"
#include "app/editor/SecretDetail.h"
#include "app/main/DetailColumn.h"
#include "app/main/MainWindow.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/moving/MovingModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/SetupKind.h"
#include "app/onboarding/views/WaitPage.h"
#include "app/sheets/SheetsModel.h"
#include "app/shell/PasswordChecker.h"
#include "app/shell/SettingsTab.h"
#include "app/shell/UpdateController.h"
#include "app/shell/views/DialogPanels.h"
#include "app/shell/views/PasswordAuthenticator.h"
#include "app/shell/views/Scenes.h"
#include "app/shell/views/SettingsView.h"
#include "app/shell/views/WindowManager.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportModel.h"
#include "kit/AccentStore.h"
#include "tests/app/backups/BackupModelFixture.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/WindowPlacement.h"
#include "tests/keyboard/WindowsOnDisplay.h"
#include "tests/keyboard/XDisplay.h"

#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace orrindel::testing {
namespace {

// A sheet, prompt or window that opens over the main window, and how the user opens it.
struct OpensOver {
    const char* what;
    std::function<void(WindowsOnDisplay&)> open;
    // A window of its own is placed over the main window without being tied to it.
    bool tied = true;
    // Opened by the user from inside the main window, so never before the window is on screen.
    bool fromTheWindow = false;
};

void PrintTo(const OpensOver& c, std::ostream* out) {
    *out << c.what;
}

class SheetPlacement : public WindowsOnDisplay, public ::testing::WithParamInterface<OpensOver> {};

const OpensOver cases[] = {
    {"New Secret",
     [](WindowsOnDisplay& f) {
         f.model->selection().setSidebarSelection(SidebarItem::project("web"));
         f.model->sheets().setShowingAddSecret(true);
     }},
    {"Import", [](WindowsOnDisplay& f) { f.model->importArea().setShowingImport(true); }},
    // With a file, as `kelto import` asks for it: the sheet reads it as it shows.
    {"Import of a file",
     [](WindowsOnDisplay& f) {
         const std::filesystem::path file = f.home() / ".env";
         std::ofstream out(file);
         for (int i = 1; i <= 12; ++i)
             out << "SERVICE_" << i << "_TOKEN=value\n";
         out.close();
         f.model->importArea().setImportProject("web");
         f.model->importArea().setImportFile(file);
         f.model->importArea().setShowingImport(true);
     }},
    {"Export",
     [](WindowsOnDisplay& f) {
         EXPECT_TRUE(f.model->exportArea().startExport("web", f.home() / ".env"));
     }},
    {"New Project", [](WindowsOnDisplay& f) { f.model->sheets().setShowingNewProject(true); }},
    {"Rename Project", [](WindowsOnDisplay& f) { f.content().sidebar()->rename("web"); }, true,
     true},
    {"the project delete question",
     [](WindowsOnDisplay& f) { f.content().sidebar()->confirmDelete("web"); }, true, true},
    {"the delete alert",
     [](WindowsOnDisplay& f) {
         f.model->deletionArea().setPendingDelete(
             std::vector<SecretSummary>{f.summary("web/API_KEY")});
     }},
    {"the move question",
     [](WindowsOnDisplay& f) {
         f.addSecret("shared", "API_KEY");
         f.model->reload();
         const SecretSummary moved = f.summary("web/API_KEY");
         f.model->movingArea().setPendingMove(
             PendingMove{QUuid::createUuid(), {moved}, {moved}, "shared"});
     }},
    {"the window's alert",
     [](WindowsOnDisplay& f) {
         f.model->setAlert(AppAlert::make("Couldn't Save", "The keyring is locked."));
     }},
    {"Recently Deleted's delete question",
     [](WindowsOnDisplay& f) {
         f.model->deletionArea().deleteSecret(f.summary("web/API_KEY"));
         f.model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
         f.settle();
         RecentlyDeletedView* trash = f.content().recentlyDeleted();
         ASSERT_TRUE(trash);
         trash->select(f.model->deletionArea().trashRows().front().id);
         trash->deleteSelected();
     },
     true, true},
    {"the password prompt",
     [](WindowsOnDisplay& f) {
         f.select("web", "API_KEY");
         auto* pane = qobject_cast<SecretDetail*>(f.content().detail()->pane());
         ASSERT_TRUE(pane);
         pane->revealButton()->click();
     },
     true, true},
    // A prompt asked for while another program is in front still belongs to the window.
    {"the password prompt while another program is active",
     [](WindowsOnDisplay& f) {
         f.select("web", "API_KEY");
         auto* pane = qobject_cast<SecretDetail*>(f.content().detail()->pane());
         ASSERT_TRUE(pane);
         QApplication::setActiveWindow(nullptr);
         pane->revealButton()->click();
     },
     true, true},
    {"a file panel while another program is active",
     [](WindowsOnDisplay& f) {
         QApplication::setActiveWindow(nullptr);
         f.panels.run(PanelRequest{.startFolder = f.home()}, [](auto) {});
     },
     true, true},
    {"Turn On Backups",
     [](WindowsOnDisplay& f) { f.model->sheets().setShowingTurnOnBackups(true); }},
    {"Settings", [](WindowsOnDisplay& f) { f.windows->open("settings"); }, false, true},
};

// Each opens centred over the main window, tied to it, wherever the main window is.
TEST_P(SheetPlacement, OpensCentredOverTheMainWindow) {
    QWidget* window = openMain();
    ASSERT_TRUE(window);
    GetParam().open(*this);
    QWidget* shown = waitForOpened({main});
    ASSERT_TRUE(shown);
    expectCentredOver(shown, window, GetParam().tied);
}

INSTANTIATE_TEST_SUITE_P(Views, SheetPlacement, ::testing::ValuesIn(cases),
                         [](const auto& info) { return testName(info.param.what); });

// Whether `frame` stands centred over `over`, within the slack either way.
bool centredWithin(const QRect& frame, const QRect& over) {
    const QPoint offset = frame.center() - over.center();
    return std::abs(offset.x()) <= kCentreSlack && std::abs(offset.y()) <= kCentreSlack;
}

std::string describe(const QRect& frame, const QRect& over) {
    const auto text = [](const QRect& r) {
        return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" +
               std::to_string(r.x()) + "+" + std::to_string(r.y());
    };
    return text(frame) + ", the window's frame at " + text(over);
}

// The frames of a window and of the one it opened over, as the display has them once the window
// manager has framed both; whether the first stands centred over the other.
struct FramesOnDisplay {
    std::optional<QRect> frame;
    std::optional<QRect> over;
    bool centred = false;

    std::string said() const {
        return frame && over ? "its frame stands at " + describe(*frame, *over) : "not framed";
    }
};

// Waits for the display to show `shown` centred over `window`.
FramesOnDisplay waitCentredOnDisplay(const QWidget& shown, const QWidget& window) {
    FramesOnDisplay frames;
    frames.centred = eventually([&] {
        frames.frame = frameOnDisplay(shown);
        frames.over = frameOnDisplay(window);
        return frames.frame && frames.over && centredWithin(*frames.frame, *frames.over);
    });
    return frames;
}

// Where each window that comes on screen while this watches asks to be put as it does: its own
// area (the window manager adds the frame) when it asks the display to show it.
class PlacesAsMapped : public QObject {
  public:
    PlacesAsMapped() { qApp->installEventFilter(this); }

    std::optional<QRect> of(const QWidget* window) const {
        auto found = places_.find(window->windowHandle());
        return found == places_.end() ? std::nullopt : std::optional(found->second);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A window hears of its showing right before it asks the display.
        if (auto* window = qobject_cast<QWindow*>(watched);
            window && event->type() == QEvent::Show && !places_.contains(window))
            places_[window] = window->geometry();
        return false;
    }

  private:
    std::map<const QWindow*, QRect> places_;
};

// Each, asked for as the main window first shows, before the window manager has put the window
// anywhere, as when the application starts with a sheet to show: it opens centred over the main
// window where the window manager put it, its whole frame on the screen. What the user opens from
// inside the window is asked for as soon as the window is there to click. Each case runs several
// rounds, each with a window of its own, for a race to show.
class FirstSheetPlacement : public WindowsOnDisplay,
                            public ::testing::WithParamInterface<std::tuple<OpensOver, int>> {
  public:
    FirstSheetPlacement() { placesMain = false; }
};

TEST_P(FirstSheetPlacement, OpensCentredOverTheMainWindowWhereItFirstShows) {
    const OpensOver& opening = std::get<0>(GetParam());
    const PlacesAsMapped mapped;
    main = windows->open("main");
    ASSERT_TRUE(main);
    if (opening.fromTheWindow) {
        ASSERT_TRUE(eventually([&] {
            return main->windowHandle() && main->windowHandle()->isExposed();
        })) << "the main window never came on screen";
    }
    opening.open(*this);
    QWidget* shown = waitForOpened({main});
    ASSERT_TRUE(shown);
    if (opening.tied) {
        EXPECT_EQ(shown->windowHandle()->transientParent(), main->windowHandle())
            << "not tied to the main window";
    }
    const FramesOnDisplay frames = waitCentredOnDisplay(*shown, *main);
    ASSERT_TRUE(frames.centred) << frames.said();
    // Not somewhere else first, for a moment.
    const std::optional<QRect> asked = mapped.of(shown);
    ASSERT_TRUE(asked) << "it never asked to be shown";
    EXPECT_TRUE(centredWithin(*asked, *frames.over))
        << "it came on screen at " << describe(*asked, *frames.over);
    const QRect room = shown->screen()->availableGeometry();
    EXPECT_TRUE(room.contains(*frames.frame))
        << "the screen's room is " << room.width() << "x" << room.height() << "; " << frames.said();
}

INSTANTIATE_TEST_SUITE_P(Views, FirstSheetPlacement,
                         ::testing::Combine(::testing::ValuesIn(cases), ::testing::Range(1, 9)),
                         [](const auto& info) {
                             return testName(std::get<0>(info.param).what) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The window manager may put a sheet elsewhere as it maps it (it does so now and then with one
// that changes its size meanwhile): it goes back over its window.
class SheetPutElsewhere : public WindowsOnDisplay {};

TEST_F(SheetPutElsewhere, GoesBackOverItsWindow) {
    ASSERT_TRUE(openMain());
    // Moved to the corner of the screen behind the application's back, right before it is mapped;
    // where it came on screen.
    class ToTheCorner : public QObject {
      public:
        explicit ToTheCorner(QWidget* main) : main_(main) { qApp->installEventFilter(this); }
        std::optional<QRect> cameAt;

      protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* window = qobject_cast<QWindow*>(watched);
            QWidget* sheet = window ? widgetOf(window) : nullptr;
            if (!sheet || sheet == main_)
                return false;
            if (event->type() == QEvent::Show)
                moveOnDisplay(*sheet, {0, 0});
            else if (event->type() == QEvent::Expose && window->isExposed() && !cameAt)
                cameAt = frameOnDisplay(*sheet);
            return false;
        }

      private:
        static QWidget* widgetOf(const QWindow* window) {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->windowHandle() == window)
                    return widget;
            return nullptr;
        }
        QWidget* main_;
    } corner(main);
    model->sheets().setShowingNewProject(true);
    QWidget* shown = nullptr;
    ASSERT_TRUE(eventually([&] {
        shown = opened();
        return shown && shown->windowHandle() && shown->windowHandle()->isExposed() &&
               corner.cameAt;
    })) << "nothing opened";
    ASSERT_LE(corner.cameAt->top(), 0) << "it did not come on screen at the corner";

    const FramesOnDisplay frames = waitCentredOnDisplay(*shown, *main);
    EXPECT_TRUE(frames.centred) << frames.said();
}

// "Restore from Backup" over the setup window, opened from its Wait for Your Secrets page: the
// backup's password opens the comparison, and the sheet grows to show it, still centred over Setup
// (kept to its top it would cover Setup's own buttons).
class GrowingSheet : public WindowsOnDisplay {};

TEST_F(GrowingSheet, RestoreFromBackupStaysCentredOverSetupAsItGrows) {
    const std::filesystem::path file = restoreScenario(memory);
    model->reload();
    model->onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
    model->onboardingArea().setOnboardingPage(OnboardingPage::waitForSecrets);
    model->onboardingArea().setShowsOnboarding(true);
    QWidget* setup = windows->open("setup");
    ASSERT_TRUE(setup);
    ASSERT_TRUE(becomesActive(setup));
    auto* page = setup->findChild<WaitPage*>();
    ASSERT_TRUE(page);
    QPushButton* restore = page->restoreButton();
    restore->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return restore->hasFocus(); }));
    pressKey(Qt::Key_Space);
    BackupRestoreSheet* sheet = nullptr;
    ASSERT_TRUE(eventually([&] {
        sheet = setup->findChild<BackupRestoreSheet*>();
        return sheet && sheet->isActiveWindow() && sheet->windowHandle()->isExposed();
    })) << "the sheet did not open";
    const FramesOnDisplay opened = waitCentredOnDisplay(*sheet, *setup);
    ASSERT_TRUE(opened.centred) << opened.said();

    sheet->session().setFile(file);
    sheet->passwordField()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return sheet->passwordField()->hasFocus(); }));
    QTest::keyClicks(sheet->passwordField(), password);
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return sheet->session().comparison().has_value(); }))
        << sheet->errorText().toStdString();
    ASSERT_TRUE(eventually([&] {
        const std::optional<QRect> frame = frameOnDisplay(*sheet);
        return frame && frame->height() > opened.frame->height() + 100;
    })) << "the sheet did not grow";
    const FramesOnDisplay grown = waitCentredOnDisplay(*sheet, *setup);
    EXPECT_TRUE(grown.centred) << grown.said();
}

// A sheet, prompt or panel opened from the Backups tab of Settings, and the control that opens
// it: on Settings, or on what `before` opened over Settings first.
struct FromSettings {
    const char* what;
    bool backupsOn;
    std::function<QAbstractButton*(BackupSettingsView&)> opener;
    std::function<QAbstractButton*(QWidget& first)> before = {};
};

void PrintTo(const FromSettings& c, std::ostream* out) {
    *out << c.what;
}

class SettingsSheetPlacement : public WindowsOnDisplay,
                               public ::testing::WithParamInterface<FromSettings> {
  public:
    // Settings on its Backups tab, active, away from the middle of the main window, over which it
    // opened: what opens over Settings must not be taken for what opens over the main window.
    QWidget* openSettings() {
        settings->setText(settingsTabKey, rawValue(SettingsTab::backups));
        openMain();
        QWidget* shown = windows->open("settings");
        EXPECT_TRUE(becomesActive(shown));
        const QRect room = shown->screen()->availableGeometry();
        const QPoint place(room.right() - shown->frameGeometry().width() - 20, room.top() + 20);
        EXPECT_TRUE(frameMovedTo(shown, place)) << "Settings did not move away";
        return shown;
    }
    BackupSettingsView& tab(QWidget* settingsWindow) const {
        auto* view =
            static_cast<SettingsView*>(static_cast<SceneWindow*>(settingsWindow)->content());
        return *qobject_cast<BackupSettingsView*>(view->content(SettingsTab::backups));
    }
    // Presses the control with Space, as a keyboard user does, once it has the focus.
    static void press(QAbstractButton* control) {
        ASSERT_TRUE(pressWithSpace(control))
            << control->text().toStdString() << " did not take the focus";
    }
};

const FromSettings fromSettings[] = {
    {"Turn On", false, [](BackupSettingsView& t) { return t.turnOnButton(); }},
    {"Change Backup Password", true,
     [](BackupSettingsView& t) { return t.changePasswordButton(); }},
    {"Verify", true, [](BackupSettingsView& t) { return t.verifyButton(); }},
    {"Restore", true, [](BackupSettingsView& t) { return t.restoreButton(); }},
    {"the export's save panel", true, [](BackupSettingsView& t) { return t.exportButton(); }},
    {"the backup folder's panel", true,
     [](BackupSettingsView& t) { return t.changeFolderButton(); }},
    {"the folder panel of Turn On", false, [](BackupSettingsView& t) { return t.turnOnButton(); },
     [](QWidget& sheet) -> QAbstractButton* {
         auto* turnOn = qobject_cast<TurnOnSheet*>(&sheet);
         return turnOn ? turnOn->changeFolderButton() : nullptr;
     }},
};

// Each opens centred over what opened it, tied to it; once it is closed, that window is in front
// again with the keyboard on the control that opened it.
TEST_P(SettingsSheetPlacement, OpensOverSettingsAndGivesItTheFocusBack) {
    if (GetParam().backupsOn)
        turnOn();
    QWidget* shown = openSettings();
    ASSERT_TRUE(shown);
    QList<QWidget*> known{main, shown};
    QWidget* over = shown;
    QAbstractButton* opener = GetParam().opener(tab(shown));
    ASSERT_TRUE(opener);
    if (GetParam().before) {
        press(opener);
        over = waitForOpened(known);
        ASSERT_TRUE(over);
        known << over;
        ASSERT_TRUE(becomesActive(over));
        opener = GetParam().before(*over);
        ASSERT_TRUE(opener);
    }
    press(opener);
    QWidget* opened = waitForOpened(known);
    ASSERT_TRUE(opened);
    expectCentredOver(opened, over);

    ASSERT_TRUE(becomesActive(opened));
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(eventually([&] { return !opened->isVisible(); })) << "Escape did not close it";
    EXPECT_TRUE(eventually([&] { return QApplication::activeWindow() == over; }))
        << "in front: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString()
                                         : std::string("none of ours"));
    EXPECT_TRUE(eventually([&] { return opener->hasFocus(); }))
        << "the focus is on "
        << (QApplication::focusWidget()
                ? QApplication::focusWidget()->accessibleName().toStdString()
                : std::string("nothing"));
}

INSTANTIATE_TEST_SUITE_P(Views, SettingsSheetPlacement, ::testing::ValuesIn(fromSettings),
                         [](const auto& info) { return testName(info.param.what); });

} // namespace
} // namespace orrindel::testing
