#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace orrindel {

// Where `placed` goes to stand centred over `over`, frame over frame, kept within the screen
// `over` is on.
QPoint centredOver(const QWidget& placed, const QWidget& over);

// Where `window`, just resized from `before`, goes for its frame to keep the centre it had, kept
// within the room of its screen: a sheet that grows grows evenly up and down.
QPoint grownAboutItsCentre(const QWidget& window, const QSize& before);

} // namespace orrindel
