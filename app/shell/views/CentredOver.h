#pragma once

#include <QPoint>

class QWidget;

namespace orrindel {

// Where `placed` goes to stand centred over `over`, frame over frame, kept within the screen
// `over` is on.
QPoint centredOver(const QWidget& placed, const QWidget& over);

// Where `window` goes for its whole frame to lie within the room of the screen it is on, moved no
// further than that needs; where it stands when it does already.
QPoint keptOnScreen(const QWidget& window);

} // namespace orrindel
