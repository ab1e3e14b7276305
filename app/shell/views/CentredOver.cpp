#include "app/shell/views/CentredOver.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace orrindel {

namespace {

// The window's frame once the window manager has said what it is; until then (a window that has
// just come on screen reports a point for it) the window's own area.
QRect frameOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    return frame.contains(window.geometry()) ? frame : window.geometry();
}

QRect within(const QRect& frame, const QScreen* screen) {
    return screen ? keptWithin(frame, screen->availableGeometry()) : frame;
}

// The position that puts the window's frame, as frameOf gives it, at `frame`.
QPoint positionFor(const QWidget& window, const QRect& frame) {
    const QPoint inset = window.geometry().topLeft() - frameOf(window).topLeft();
    return frame.topLeft() + inset - (window.geometry().topLeft() - window.pos());
}

} // namespace

QRect keptWithin(QRect frame, const QRect& room) {
    frame.moveRight(std::min(frame.right(), room.right()));
    frame.moveBottom(std::min(frame.bottom(), room.bottom()));
    frame.moveLeft(std::max(frame.left(), room.left()));
    frame.moveTop(std::max(frame.top(), room.top()));
    return frame;
}

QPoint centredOver(const QWidget& placed, const QWidget& over) {
    QRect frame = frameOf(placed);
    frame.moveCenter(frameOf(over).center());
    return positionFor(placed, within(frame, over.screen()));
}

QPoint keptOnScreen(const QWidget& window) {
    return positionFor(window, within(frameOf(window), window.screen()));
}

QPoint grownAboutItsCentre(const QWidget& window, const QSize& before) {
    const QSize grown = window.size() - before;
    QRect frame = frameOf(window);
    frame.translate(-grown.width() / 2, -grown.height() / 2);
    return positionFor(window, within(frame, window.screen()));
}

} // namespace orrindel
