#include "app/backups/views/BackupSettingsView.h"
#include "app/shell/SettingsTab.h"
#include "app/shell/UpdateController.h"
#include "app/shell/views/Scenes.h"
#include "app/shell/views/SettingsTabBar.h"
#include "app/shell/views/SettingsView.h"
#include "kit/AccentStore.h"
#include "tests/app/backups/BackupModelFixture.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/PausedWindowManager.h"
#include "tests/keyboard/ScreenPanel.h"
#include "tests/keyboard/WindowPlacement.h"
#include "tests/keyboard/XDisplay.h"

#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QImage>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include <xcb/xcb.h>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

// The settings window as the application makes it, on the X display, with backups that a test
// may turn on.
class SettingsWindowKeys : public BackupModelFixture {
  public:
    void SetUp() override {
        modelWithBackups();
        accents = std::make_unique<kit::AccentStore>(settings->settings());
        updates = UpdateController::make(true);
    }
    void TearDown() override { window.reset(); }

    SceneWindow* open() {
        window = makeSettingsWindow(SceneServices{
            .model = *model,
            .settings = *settings,
            .accents = *accents,
            .updates = *updates,
            .openWindow = [](const std::string&) {},
            .closeWindow = [](QWidget*) {},
        });
        window->show();
        EXPECT_TRUE(becomesActive(window.get()));
        return window.get();
    }

    SettingsView& view() const { return *static_cast<SettingsView*>(window->content()); }
    BackupSettingsView& backupsTab() const {
        return *qobject_cast<BackupSettingsView*>(view().content(SettingsTab::backups));
    }
    static int screenHeight() { return QGuiApplication::primaryScreen()->geometry().height(); }
    // Whether the window manager has put its frame around the window, as the display has it. Qt
    // may have read the frame's size before there was one, and keeps that until the window is
    // next moved or resized: the window manager tells nothing more of a window it leaves where it
    // asked to be.
    static bool framed(const QWidget* shown) { return frameOnDisplay(*shown).has_value(); }
    // The frame's height as the display has it; 0 before the window manager has framed it.
    static int frameHeight(const QWidget* shown) {
        const auto frame = frameOnDisplay(*shown);
        return frame ? frame->height() : 0;
    }
    // Places the window; true once the window manager has put its frame there.
    bool place(QPoint frameAt) { return frameMovedTo(window.get(), frameAt); }

    std::unique_ptr<kit::AccentStore> accents;
    std::unique_ptr<UpdateController> updates;
    std::unique_ptr<SceneWindow> window;
};

TEST_F(SettingsWindowKeys, TheTitleSaysItIsTheSettingsWindow) {
    settings->setText(settingsTabKey, rawValue(SettingsTab::fileChanges));
    EXPECT_EQ(open()->windowTitle(), QString::fromUtf8("Settings \u2014 File Changes"));
}

struct CloseKey {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const CloseKey& key, std::ostream* out) {
    *out << key.what;
}

class SettingsWindowCloseKeys : public SettingsWindowKeys,
                                public ::testing::WithParamInterface<CloseKey> {};

TEST_P(SettingsWindowCloseKeys, TheKeyClosesTheWindow) {
    SceneWindow* shown = open();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused && focused->window() == shown);
    pressKey(GetParam().key, GetParam().modifiers);
    EXPECT_TRUE(eventually([&] { return !shown->isVisible(); })) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Keys, SettingsWindowCloseKeys,
                         ::testing::Values(CloseKey{"Escape", Qt::Key_Escape, Qt::NoModifier},
                                           CloseKey{"Ctrl+W", Qt::Key_W, Qt::ControlModifier}),
                         [](const auto& info) {
                             return info.param.key == Qt::Key_Escape ? "Escape" : "ControlW";
                         });

// What makes Settings change its size: a tab that needs more room, backups turned on, another
// window opening it on a larger tab while it is closed.
struct Growth {
    const char* what;
    SettingsTab openedOn;
    bool backupsOn;
    std::function<void(SettingsWindowKeys&)> grow;
};

void PrintTo(const Growth& c, std::ostream* out) {
    *out << c.what;
}

class SettingsWindowGrowth : public SettingsWindowKeys,
                             public ::testing::WithParamInterface<Growth> {};

// Settings grows downwards from where it stands; standing low on the screen, it moves up as far
// as it has to for the whole window to stay on the screen, above a panel at its bottom.
TEST_P(SettingsWindowGrowth, TheWholeWindowStaysOnTheScreen) {
    ScreenPanel panel(ScreenPanel::Edge::bottom, screenHeight() - 800);
    ASSERT_TRUE(panel.reserved()) << "no room of 1280 by 800";
    if (GetParam().backupsOn)
        turnOn();
    settings->setText(settingsTabKey, rawValue(GetParam().openedOn));
    SceneWindow* shown = open();
    ASSERT_TRUE(eventually([&] { return framed(shown); })) << "the window has no frame";
    const QRect room = panel.room();
    const int before = frameHeight(shown);
    ASSERT_TRUE(place({room.left() + 40, room.bottom() + 1 - 10 - before}));

    GetParam().grow(*this);
    ASSERT_TRUE(eventually([&] { return shown->frameGeometry().height() > before + 100; }))
        << "it did not grow: " << before << " before, " << shown->frameGeometry().height()
        << " now";
    const auto onScreen = [&] { return room.contains(shown->frameGeometry()); };
    EXPECT_TRUE(eventually(onScreen)) << "its bottom is at " << shown->frameGeometry().bottom()
                                      << ", the screen's room ends at " << room.bottom();
    EXPECT_TRUE(eventually([&] { return shown->frameGeometry().bottom() == room.bottom(); }))
        << "it moved further than it had to: its bottom is at " << shown->frameGeometry().bottom();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsWindowGrowth,
    ::testing::Values(Growth{"choosing Backups with backups on", SettingsTab::general, true,
                             [](SettingsWindowKeys& f) {
                                 QTest::mouseClick(f.view().tabBar()->button(SettingsTab::backups),
                                                   Qt::LeftButton);
                             }},
                      Growth{"turning backups on", SettingsTab::backups, false,
                             [](SettingsWindowKeys& f) { f.turnOn(); }},
                      Growth{"opening again on General", SettingsTab::backups, false,
                             [](SettingsWindowKeys& f) {
                                 f.window->close();
                                 ASSERT_TRUE(eventually([&] { return !f.window->isVisible(); }));
                                 f.settings->setText(settingsTabKey,
                                                     rawValue(SettingsTab::general));
                                 f.window->show();
                             }}),
    [](const auto& info) { return testName(info.param.what); });

// Settings closed low on a screen of 1280 by 800 and shown again while the window manager is too
// busy to map it: it grows on the way (opened on a larger tab, or backups turned on meanwhile)
// before there is a frame to go by, and nothing else moves or resizes it once the window manager
// has framed it. Once framed it moves up as far as it must for the whole window to stay on the
// screen, above a panel at its bottom.
struct GrownWhileMapped {
    const char* what;
    std::function<void(SettingsWindowKeys&)> grow;
};

void PrintTo(const GrownWhileMapped& c, std::ostream* out) {
    *out << c.what;
}

class SettingsWindowShownAgain : public SettingsWindowKeys,
                                 public ::testing::WithParamInterface<GrownWhileMapped> {};

TEST_P(SettingsWindowShownAgain, ItComesOnTheScreenWhole) {
    ScreenPanel panel(ScreenPanel::Edge::bottom, screenHeight() - 800);
    ASSERT_TRUE(panel.reserved()) << "no room of 1280 by 800";
    settings->setText(settingsTabKey, rawValue(SettingsTab::backups));
    SceneWindow* shown = open();
    ASSERT_TRUE(eventually([&] { return framed(shown); })) << "the window has no frame";
    const QRect room = panel.room();
    const int before = frameHeight(shown);
    ASSERT_TRUE(place({room.left() + 40, room.bottom() + 1 - 10 - before}));
    const int height = shown->height();
    shown->close();
    ASSERT_TRUE(eventually([&] { return !shown->isVisible(); }));

    {
        PausedWindowManager busy;
        ASSERT_TRUE(busy.paused()) << "the window manager did not stop";
        shown->show();
        // Asked to be mapped, and done with the work its showing posted.
        bool shownPosted = false;
        QTimer::singleShot(0, [&shownPosted] { shownPosted = true; });
        ASSERT_TRUE(eventually([&] { return shownPosted; }));
        ASSERT_TRUE(shown->windowHandle()->isVisible());
        GetParam().grow(*this);
        // All it asks for, asked while the window manager can't answer.
        bool posted = false;
        QTimer::singleShot(0, [&posted] { posted = true; });
        ASSERT_TRUE(eventually([&] { return posted && shown->height() > height + 50; }))
            << "it did not grow: " << height << " before, " << shown->height() << " now";
        ASSERT_FALSE(shown->windowHandle()->isExposed()) << "it came on screen unframed";
    }
    const int grown = shown->height();
    const auto onScreen = [&] {
        const auto frame = frameOnDisplay(*shown);
        return shown->windowHandle()->isExposed() && frame && frame->height() > grown &&
               room.contains(*frame);
    };
    EXPECT_TRUE(eventually(onScreen))
        << "its frame's bottom is at " << frameOnDisplay(*shown).value_or(QRect()).bottom()
        << ", the screen's room ends at " << room.bottom();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsWindowShownAgain,
    ::testing::Values(GrownWhileMapped{"backups turned on as it shows",
                                       [](SettingsWindowKeys& f) { f.turnOn(); }},
                      GrownWhileMapped{"General chosen as it shows",
                                       [](SettingsWindowKeys& f) {
                                           f.view().tabBar()->button(SettingsTab::general)->click();
                                       }}),
    [](const auto& info) { return testName(info.param.what); });

// Between a panel at the top of the screen and one at its bottom, the room is shorter than
// Settings on Backups with backups on: grown there, the window keeps its top, with the title bar,
// at the top of the room, below the upper panel.
TEST_F(SettingsWindowKeys, AWindowTallerThanTheRoomKeepsItsTopInTheRoom) {
    ScreenPanel above(ScreenPanel::Edge::top, 40);
    ScreenPanel below(ScreenPanel::Edge::bottom, screenHeight() / 2 - 20);
    const QRect room = above.room().intersected(below.room());
    ASSERT_TRUE(ScreenPanel::reserved(above, below)) << "the panels reserve no strips";
    turnOn();
    SceneWindow* shown = open();
    ASSERT_TRUE(eventually([&] { return framed(shown); })) << "the window has no frame";
    ASSERT_TRUE(place({room.left() + 40, room.top() + 60}));

    QTest::mouseClick(view().tabBar()->button(SettingsTab::backups), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return shown->frameGeometry().height() > room.height(); }))
        << "it is " << shown->frameGeometry().height() << " tall in a room of " << room.height();
    EXPECT_TRUE(eventually([&] { return shown->frameGeometry().top() == room.top(); }))
        << "its top is at " << shown->frameGeometry().top() << ", the room's at " << room.top();
}

// Where a window's frame stood each time it moved while this watched.
class MoveRecorder : public QObject {
  public:
    explicit MoveRecorder(QWidget* window) : window_(window) { window->installEventFilter(this); }
    std::string moves() const {
        std::string text;
        for (const QPoint& at : moves_)
            text += " (" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + ")";
        return text.empty() ? std::string(" nowhere") : text;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Move)
            moves_ << window_->frameGeometry().topLeft();
        return false;
    }

  private:
    QWidget* window_;
    QList<QPoint> moves_;
};

// Settings standing low on a screen of 1280 by 800, as tall as Backups with backups on makes it,
// its bottom at the bottom of the screen's room: a shorter tab leaves it where it stands.
struct ShorterTab {
    const char* what;
    SettingsTab tab;
};

void PrintTo(const ShorterTab& c, std::ostream* out) {
    *out << c.what;
}

class SettingsWindowShrinking : public SettingsWindowKeys,
                                public ::testing::WithParamInterface<ShorterTab> {};

TEST_P(SettingsWindowShrinking, AShorterTabLeavesTheWindowWhereItStands) {
    ScreenPanel panel(ScreenPanel::Edge::bottom, screenHeight() - 800);
    ASSERT_TRUE(panel.reserved()) << "no room of 1280 by 800";
    turnOn();
    settings->setText(settingsTabKey, rawValue(SettingsTab::backups));
    SceneWindow* shown = open();
    ASSERT_TRUE(eventually([&] { return framed(shown); })) << "the window has no frame";
    const QRect room = panel.room();
    const int before = frameHeight(shown);
    const QPoint at(room.left() + 120, room.bottom() + 1 - before);
    ASSERT_TRUE(place(at));
    const MoveRecorder recorder(shown);

    QTest::mouseClick(view().tabBar()->button(GetParam().tab), Qt::LeftButton);
    // Looked at once the work the change posted has run.
    bool posted = false;
    QTimer::singleShot(0, [&posted] { posted = true; });
    ASSERT_TRUE(eventually([&] {
        return posted && framed(shown) && shown->frameGeometry().height() < before - 100;
    })) << "it did not shrink";
    EXPECT_EQ(shown->frameGeometry().top(), at.y()) << "it moved through" << recorder.moves();
    EXPECT_EQ(shown->frameGeometry().left(), at.x()) << "it moved through" << recorder.moves();
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsWindowShrinking,
                         ::testing::Values(ShorterTab{"General", SettingsTab::general},
                                           ShorterTab{"File Changes", SettingsTab::fileChanges}),
                         [](const auto& info) { return testName(info.param.what); });

// A window manager that answers late: it answers each size the window asks for, one at a time,
// only once the window has asked for all of them (a tab on its way to another may ask for more
// than one), and the application takes each answer and does the work it brings before the next
// comes. The answers are the window manager's reports of the window's size and place.
class LateAnswers : public QObject, public QAbstractNativeEventFilter {
  public:
    explicit LateAnswers(QWidget* window) : window_(window) {
        window->installEventFilter(this);
        qApp->installNativeEventFilter(this);
    }
    ~LateAnswers() override { qApp->removeNativeEventFilter(this); }
    LateAnswers(const LateAnswers&) = delete;
    LateAnswers& operator=(const LateAnswers&) = delete;

    // The sizes asked for since the last call.
    std::vector<QSize> takeAsked() { return std::exchange(asked_, {}); }
    // Answers each of `asked`; false when the application never took one.
    bool answer(const std::vector<QSize>& asked) {
        for (const QSize& size : asked) {
            const int taken = taken_;
            reportOnDisplay(*window_, QRect(window_->geometry().topLeft(), size));
            if (!eventually([&] { return taken_ > taken; }))
                return false;
            bool posted = false;
            QTimer::singleShot(0, [&posted] { posted = true; });
            if (!eventually([&] { return posted; }))
                return false;
        }
        return true;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // A report sent by another client than the X server itself: the window manager's.
        if (event->response_type == (XCB_CONFIGURE_NOTIFY | 0x80) &&
            reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window ==
                static_cast<xcb_window_t>(window_->winId()))
            ++taken_;
        return false;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The application's own resizes, each of which it asks the window manager for.
        if (watched == window_ && event->type() == QEvent::Resize && !event->spontaneous())
            asked_.push_back(static_cast<QResizeEvent*>(event)->size());
        return false;
    }

  private:
    QWidget* window_;
    std::vector<QSize> asked_;
    int taken_ = 0;
};

// Settings at 1280 by 800 with backups on, grown to Backups from low on the screen: it moves up
// as far as Backups needs (its bottom at the bottom of the room); then going from tab to tab, each
// changing its height, leaves it where it stands, every time, also when the window manager's
// answers come late. On the way from one tab shown before to another it never asks to be taller
// than both.
TEST_F(SettingsWindowKeys, TabChangesLeaveTheWindowWhereItStands) {
    ScreenPanel panel(ScreenPanel::Edge::bottom, screenHeight() - 800);
    ASSERT_TRUE(panel.reserved()) << "no room of 1280 by 800";
    turnOn();
    settings->setText(settingsTabKey, rawValue(SettingsTab::general));
    SceneWindow* shown = open();
    ASSERT_TRUE(eventually([&] { return framed(shown); })) << "the window has no frame";
    const QRect room = panel.room();
    ASSERT_TRUE(place({room.left() + 120, room.top() + 400}));
    LateAnswers late(shown);
    const MoveRecorder recorder(shown);
    // Each change, its answers late; then settled: the display has the frame Qt has, at the height
    // the tab asks for.
    const auto change = [&](SettingsTab tab) {
        const int before = shown->height();
        const bool shownBefore = view().content(tab) != nullptr;
        QTest::mouseClick(view().tabBar()->button(tab), Qt::LeftButton);
        const std::vector<QSize> asked = late.takeAsked();
        for (const QSize& size : asked)
            EXPECT_TRUE(!shownBefore || size.height() <= std::max(before, shown->height()))
                << "on the way to " << title(tab).toStdString() << " it asked for " << size.height()
                << " pixels, between " << before << " and " << shown->height();
        ASSERT_TRUE(late.answer(asked)) << "the application took no answer";
        ASSERT_TRUE(eventually([&] {
            const auto frame = frameOnDisplay(*shown);
            return frame && *frame == shown->frameGeometry() &&
                   shown->size() == shown->minimumSize();
        })) << "it never settled on "
            << title(tab).toStdString();
    };

    change(SettingsTab::backups);
    const auto grown = frameOnDisplay(*shown);
    ASSERT_TRUE(grown);
    ASSERT_EQ(grown->bottom(), room.bottom()) << "it moved through" << recorder.moves();
    const QPoint at = grown->topLeft();
    for (int round = 0; round < 5; ++round)
        for (SettingsTab tab : {SettingsTab::general, SettingsTab::backups,
                                SettingsTab::fileChanges, SettingsTab::backups}) {
            change(tab);
            if (::testing::Test::HasFatalFailure())
                return;
            const auto frame = frameOnDisplay(*shown);
            ASSERT_TRUE(frame);
            ASSERT_EQ(frame->top(), at.y())
                << "round " << round + 1 << ", " << title(tab).toStdString() << ": it moved through"
                << recorder.moves();
            ASSERT_EQ(frame->left(), at.x()) << "it moved through" << recorder.moves();
        }
}

// What a screen reader calls the control.
std::string nameOf(const QWidget* control) {
    if (!control)
        return "nothing";
    return QAccessible::queryAccessibleInterface(const_cast<QWidget*>(control))
        ->text(QAccessible::Name)
        .toStdString();
}

// A control that a backup run turns off, and how the run starts.
struct TurnedOffByARun {
    const char* what;
    std::function<QAbstractButton*(BackupSettingsView&)> control;
    std::function<void(SettingsWindowKeys&)> start;
};

void PrintTo(const TurnedOffByARun& c, std::ostream* out) {
    *out << c.what;
}

class SettingsBackupRun : public SettingsWindowKeys,
                          public ::testing::WithParamInterface<TurnedOffByARun> {};

// While the run goes, the keyboard goes to no other control, where Space would open the file
// manager or something else; once it is over the control has the focus again.
TEST_P(SettingsBackupRun, TheControlHasTheFocusAgainWhenTheRunEnds) {
    turnOn();
    settings->setText(settingsTabKey, rawValue(SettingsTab::backups));
    open();
    QAbstractButton* control = GetParam().control(backupsTab());
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return control->hasFocus(); }));

    GetParam().start(*this);
    ASSERT_TRUE(controller->busy()) << "no backup runs";
    EXPECT_FALSE(control->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), nullptr)
        << "the focus went to " << nameOf(QApplication::focusWidget());
    ASSERT_TRUE(eventually([&] { return !controller->busy(); })) << "the run never ended";
    EXPECT_TRUE(eventually([&] { return control->hasFocus(); }))
        << "the focus is on "
        << (QApplication::focusWidget()
                ? QApplication::focusWidget()->accessibleName().toStdString()
                : std::string("nothing"));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsBackupRun,
    ::testing::Values(TurnedOffByARun{"Back Up Now pressed with Space",
                                      [](BackupSettingsView& tab) { return tab.backUpNowButton(); },
                                      [](SettingsWindowKeys&) { pressKey(Qt::Key_Space); }},
                      TurnedOffByARun{
                          "Verify while a scheduled run goes",
                          [](BackupSettingsView& tab) { return tab.verifyButton(); },
                          [](SettingsWindowKeys& f) { f.controller->backUpNow(false); }}),
    [](const auto& info) { return testName(info.param.what); });

// A tab chosen with the mouse has the focus, as one chosen with the arrow keys: a screen reader
// hears of it, and the tab that had the focus no longer has it.
TEST_F(SettingsWindowKeys, AClickedTabHasTheFocus) {
    open();
    SettingsTabBar* bar = view().tabBar();
    QAbstractButton* before = bar->button(SettingsTab::general);
    before->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return before->hasFocus(); }));
    for (SettingsTab tab : {SettingsTab::fileChanges, SettingsTab::backups}) {
        QAbstractButton* clicked = bar->button(tab);
        QTest::mouseClick(clicked, Qt::LeftButton);
        ASSERT_EQ(view().tab(), tab);
        EXPECT_TRUE(eventually([&] { return clicked->hasFocus(); }))
            << clicked->text().toStdString() << " has no focus";
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(clicked)->state().focused);
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(before)->state().focused)
            << before->text().toStdString() << " still reports the focus";
        before = clicked;
    }
    // The ring shows: the tab looks otherwise than once the focus has left it.
    const QImage clickedLook = before->grab().toImage();
    QWidget* other = bar->button(SettingsTab::general);
    other->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(eventually([&] { return other->hasFocus(); }));
    EXPECT_NE(before->grab().toImage(), clickedLook) << "no focus ring after the click";
}

} // namespace
} // namespace orrindel::testing
