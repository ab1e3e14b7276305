#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace orrindel {

// The frame the window manager puts around a window: what it has put there once the window is on
// the screen. Before, the window manager may not have framed the window yet, and what Qt says of
// the frame then is no frame at all, or the window's own area taken for one: the window goes by
// the frame the window manager gave the application's windows it has framed (the one under it
// first), or, with none, by as much as a title bar takes.
QMargins frameMargins(const QWidget& window);

// The window's frame as frameMargins has it, on the screen.
QRect frameOf(const QWidget& window);

// The position that puts the window's frame, as frameOf has it, at `frame`: what QWidget::move
// takes, for a window made on the display or not made yet.
QPoint positionFor(const QWidget& window, const QRect& frame);

// `frame` moved into `room` no further than that needs; its top left corner stays in the room when
// it is larger.
QRect keptWithin(QRect frame, const QRect& room);

// Where `window` goes for its whole frame, title bar included, to lie within the room of the
// screen it is on, moved no further than that needs; where it stands when it does already.
QPoint keptOnScreen(const QWidget& window);

} // namespace orrindel
