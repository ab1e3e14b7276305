#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace orrindel {

// Where `placed` goes to stand centred over `over`, frame over frame, kept within the screen
// `over` is on.
QPoint centredOver(const QWidget& placed, const QWidget& over);

// `frame` moved into `room` no further than that needs; its top left corner stays in the room when
// it is larger.
QRect keptWithin(QRect frame, const QRect& room);

// Where `window` goes for its whole frame to lie within the room of the screen it is on, moved no
// further than that needs; where it stands when it does already.
QPoint keptOnScreen(const QWidget& window);

// Where `window`, just resized from `before`, goes for its frame to keep the centre it had, kept
// within the room of its screen: a sheet that grows grows evenly up and down.
QPoint grownAboutItsCentre(const QWidget& window, const QSize& before);

} // namespace orrindel
