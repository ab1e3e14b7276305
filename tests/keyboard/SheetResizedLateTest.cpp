// A sheet on screen that the window manager resizes late: its answer to a taller size, asked for
// while it was busy, comes after the sheet was placed and reaches below the screen's room. The
// sheet moves back into the room, as far as it must and no further.

#include "app/editor/AddSecretSheet.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/views/ExportSheet.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/PausedWindowManager.h"
#include "tests/keyboard/ScreenPanel.h"
#include "tests/keyboard/WindowPlacement.h"
#include "tests/keyboard/WindowsOnDisplay.h"
#include "tests/keyboard/XDisplay.h"

#include <QAbstractNativeEventFilter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

// A sheet over the main window, and how it comes.
struct Sheet {
    const char* what;
    std::function<QWidget*(WindowsOnDisplay&, QWidget* main)> open;
};

void PrintTo(const Sheet& c, std::ostream* out) {
    *out << c.what;
}

template <class Shown> QWidget* shownOver(QWidget* window) {
    Shown* sheet = nullptr;
    EXPECT_TRUE(eventually([&] {
        sheet = window->findChild<Shown*>();
        return sheet && sheet->isVisible();
    })) << "it did not show";
    return sheet;
}

const Sheet sheets[] = {
    {"New Secret",
     [](WindowsOnDisplay& f, QWidget* main) {
         f.model->selection().setSidebarSelection(SidebarItem::project("web"));
         f.model->sheets().setShowingAddSecret(true);
         return shownOver<AddSecretSheet>(main);
     }},
    {"Export",
     [](WindowsOnDisplay& f, QWidget* main) {
         EXPECT_TRUE(f.model->exportArea().startExport("web", f.home() / ".env"));
         auto* sheet = shownOver<ExportSheet>(main);
         // At the size it keeps: once git has answered, it shows what git said.
         EXPECT_TRUE(eventually([&] {
             const auto& pending = f.model->exportArea().pendingExport();
             return pending && !pending->gitChecking;
         })) << "git's answer did not come";
         return sheet;
     }},
};

// Counts the window manager's reports of the window's size and place that the application took.
class Reports : public QAbstractNativeEventFilter {
  public:
    explicit Reports(const QWidget& window) : id_(static_cast<xcb_window_t>(window.winId())) {
        qApp->installNativeEventFilter(this);
    }
    ~Reports() override { qApp->removeNativeEventFilter(this); }
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;

    int taken() const { return taken_; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // Sent by another client than the X server itself: the window manager.
        if (event->response_type == (XCB_CONFIGURE_NOTIFY | 0x80) &&
            reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == id_)
            ++taken_;
        return false;
    }

  private:
    xcb_window_t id_;
    int taken_ = 0;
};

std::string text(const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" +
           std::to_string(r.x()) + "+" + std::to_string(r.y());
}

// Runs the event loop until the work posted so far has run.
bool postedWorkRan() {
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    return eventually([&ran] { return ran; });
}

class SheetResizedLate : public WindowsOnDisplay, public ::testing::WithParamInterface<Sheet> {};

TEST_P(SheetResizedLate, MovesBackIntoTheRoom) {
    ScreenPanel panel(ScreenPanel::Edge::bottom,
                      QGuiApplication::primaryScreen()->geometry().height() - 800);
    ASSERT_TRUE(panel.reserved()) << "no room of 1280 by 800";
    const QRect room = panel.room();
    // The main window at the bottom of the room, so that the sheet over it stands low.
    QWidget* window = openMain();
    window->resize(window->minimumSize());
    ASSERT_TRUE(eventually([&] { return window->frameGeometry().size().isValid(); }));
    ASSERT_TRUE(frameMovedTo(
        window, QPoint(room.left() + 80, room.bottom() + 1 - window->frameGeometry().height())));

    QWidget* sheet = GetParam().open(*this, window);
    ASSERT_TRUE(sheet);
    // Placed, on screen where it stays, within the room. On the way there, on a busy machine, the
    // window manager may put it elsewhere for a moment (the screen's corner) with display and Qt
    // agreeing: only a place in the room ends the wait.
    ASSERT_TRUE(eventually([&] {
        const auto frame = frameOnDisplay(*sheet);
        return sheet->windowHandle()->isExposed() && frame &&
               frame->marginsRemoved(sheet->windowHandle()->frameMargins()) == sheet->geometry() &&
               room.contains(*frame);
    })) << "it never settled on the display in a room of "
        << text(room) << ": framed at " << text(frameOnDisplay(*sheet).value_or(QRect())) << ", by "
        << text(QRect(QPoint(sheet->windowHandle()->frameMargins().left(),
                             sheet->windowHandle()->frameMargins().top()),
                      QPoint(sheet->windowHandle()->frameMargins().right(),
                             sheet->windowHandle()->frameMargins().bottom())))
        << ", " << text(sheet->geometry()) << " to Qt, exposed "
        << sheet->windowHandle()->isExposed();
    // The frame as the display has it around the sheet. What QWidget::frameGeometry adds is the
    // frame Qt read as the sheet last moved or resized, which may be from before the window
    // manager framed it: it gains the frame's edges at the next report.
    const QMargins margins = sheet->windowHandle()->frameMargins();
    const auto frame = [&] { return sheet->geometry().marginsAdded(margins); };
    const QRect placed = frame();
    ASSERT_TRUE(room.contains(placed)) << "it stands at " << text(placed);
    // Done with what it does as it comes on screen.
    ASSERT_TRUE(postedWorkRan());

    // The window manager held still, so that its own answers don't come between: the report is
    // the answer it sends late, the sheet as tall as the room leaves it, where it stands.
    PausedWindowManager busy;
    ASSERT_TRUE(busy.paused()) << "the window manager did not stop";
    const int tall = room.height() - margins.top() - margins.bottom() - 40;
    ASSERT_GT(placed.top() + margins.top() + tall, room.bottom()) << "it would still fit";
    const Reports reports(*sheet);
    reportOnDisplay(*sheet, QRect(sheet->geometry().topLeft(), QSize(sheet->width(), tall)));
    ASSERT_TRUE(eventually([&] { return reports.taken() > 0 && sheet->height() == tall; }))
        << "the report never arrived";
    // Looked at once the work it posted has run.
    ASSERT_TRUE(postedWorkRan());

    EXPECT_TRUE(eventually([&] { return room.contains(frame()); }))
        << "its frame stands at " << text(frame()) << " in a room of " << text(room);
    // Up as far as it must: its bottom at the bottom of the room.
    EXPECT_EQ(frame().bottom(), room.bottom());
    EXPECT_EQ(frame().left(), placed.left());
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetResizedLate, ::testing::ValuesIn(sheets),
                         [](const auto& info) { return testName(info.param.what); });

} // namespace
} // namespace orrindel::testing
