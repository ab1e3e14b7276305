#include "app/common/WindowFrame.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace orrindel {

namespace {

// The frame of a window the window manager has put on the screen. Mapped, it is framed; what Qt
// read of the frame before may be out of date by then, so it is read from the window itself.
std::optional<QMargins> framed(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    if (!window.isVisible() || !handle || !handle->isExposed())
        return std::nullopt;
    const QMargins margins = handle->frameMargins();
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
        return std::nullopt;
    return margins;
}

// What Qt remembers of the window's frame from when the window manager last framed it (a window
// shown again). What it read before there was a frame has no title bar: none, or the window's own
// area taken for the frame.
std::optional<QMargins> framedBefore(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inside = window.geometry();
    const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(),
                           frame.right() - inside.right(), frame.bottom() - inside.bottom());
    if (margins.top() <= 0 || margins.left() < 0 || margins.right() < 0 || margins.bottom() < 0)
        return std::nullopt;
    return margins;
}

// A frame the window manager has put around another window of the application, the one under
// `window` first; none when it has framed none.
std::optional<QMargins> framedBeside(const QWidget& window) {
    if (const QWidget* under = window.parentWidget() ? window.parentWidget()->window() : nullptr)
        if (const auto margins = framed(*under); margins && !margins->isNull())
            return margins;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window)
            if (const auto margins = framed(*other); margins && !margins->isNull())
                return margins;
    return std::nullopt;
}

} // namespace

QMargins frameMargins(const QWidget& window) {
    if (const auto margins = framed(window))
        return *margins;
    if (const auto margins = framedBefore(window))
        return *margins;
    if (const auto margins = framedBeside(window))
        return *margins;
    return QMargins(0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
}

QRect frameOf(const QWidget& window) {
    const QMargins margins = frameMargins(window);
    // Not made yet, a window's position is where its frame goes.
    if (!window.testAttribute(Qt::WA_WState_Created))
        return QRect(window.pos(), window.size().grownBy(margins));
    return window.geometry().marginsAdded(margins);
}

QPoint positionFor(const QWidget& window, const QRect& frame) {
    if (!window.testAttribute(Qt::WA_WState_Created))
        return frame.topLeft();
    // Made, it is where its own area goes, less what Qt takes for the frame.
    const QMargins margins = frameMargins(window);
    return frame.topLeft() + QPoint(margins.left(), margins.top()) -
           (window.geometry().topLeft() - window.pos());
}

QRect keptWithin(QRect frame, const QRect& room) {
    frame.moveRight(std::min(frame.right(), room.right()));
    frame.moveBottom(std::min(frame.bottom(), room.bottom()));
    frame.moveLeft(std::max(frame.left(), room.left()));
    frame.moveTop(std::max(frame.top(), room.top()));
    return frame;
}

QPoint keptOnScreen(const QWidget& window) {
    const QRect frame = frameOf(window);
    const QScreen* screen = window.screen();
    if (!screen)
        return window.pos();
    const QRect kept = keptWithin(frame, screen->availableGeometry());
    return kept == frame ? window.pos() : positionFor(window, kept);
}

} // namespace orrindel
