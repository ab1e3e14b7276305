// A window the application resizes and then moves while the window manager is busy, after a late
// report of the size it had before: once the window manager goes on, the window stands on the
// display where it was moved, at the size the application gave it.

#include "app/common/WindowMove.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/PausedWindowManager.h"
#include "tests/keyboard/XDisplay.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

struct Resizing {
    const char* what;
    int heightBy;
};

void PrintTo(const Resizing& c, std::ostream* out) {
    *out << c.what;
}

std::string text(const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" +
           std::to_string(r.x()) + "+" + std::to_string(r.y());
}

// The window on the display, framed, where Qt has it.
bool settled(const QWidget& window) {
    const auto frame = frameOnDisplay(window);
    return window.windowHandle()->isExposed() && frame &&
           frame->marginsRemoved(window.windowHandle()->frameMargins()) == window.geometry();
}

class MovedAfterLateReport : public ::testing::TestWithParam<Resizing> {};

TEST_P(MovedAfterLateReport, KeepsTheSizeTheApplicationGaveIt) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Moved"));
    window.resize(400, 300);
    window.move(100, 100);
    window.show();
    ASSERT_TRUE(eventually([&] { return settled(window); })) << "it never settled";
    const QRect before = window.geometry();

    PausedWindowManager busy;
    ASSERT_TRUE(busy.paused()) << "the window manager did not stop";
    const QSize size(before.width(), before.height() + GetParam().heightBy);
    window.resize(size);
    // The window manager's answer to a request before this one: the size the window had.
    reportOnDisplay(window, before);
    ASSERT_TRUE(eventually([&] { return window.windowHandle()->size() == before.size(); }))
        << "the report never arrived";
    const QPoint by(50, 40);
    moveWindow(window, window.pos() + by);
    busy.resume();

    // The window manager takes the requests one by one, and the window may look settled at one
    // on the way: only where and at the size the application last asked for is the end.
    const QRect asked(before.topLeft() + by, size);
    EXPECT_TRUE(eventually([&] { return settled(window) && window.geometry() == asked; }))
        << "on the display at " << text(frameOnDisplay(window).value_or(QRect())) << ", "
        << text(window.geometry()) << " to Qt, asked " << text(asked);
}

INSTANTIATE_TEST_SUITE_P(Resized, MovedAfterLateReport,
                         ::testing::Values(Resizing{"taller", 120}, Resizing{"shorter", -120}),
                         [](const auto& info) { return testName(info.param.what); });

} // namespace
} // namespace orrindel::testing
