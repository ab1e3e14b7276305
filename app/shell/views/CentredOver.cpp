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

} // namespace

QPoint centredOver(const QWidget& placed, const QWidget& over) {
    QRect frame = frameOf(placed);
    const QPoint inset = placed.geometry().topLeft() - frame.topLeft();
    frame.moveCenter(frameOf(over).center());
    if (const QScreen* shown = over.screen()) {
        const QRect room = shown->availableGeometry();
        frame.moveRight(std::min(frame.right(), room.right()));
        frame.moveBottom(std::min(frame.bottom(), room.bottom()));
        frame.moveLeft(std::max(frame.left(), room.left()));
        frame.moveTop(std::max(frame.top(), room.top()));
    }
    return frame.topLeft() + inset - (placed.geometry().topLeft() - placed.pos());
}

} // namespace orrindel
