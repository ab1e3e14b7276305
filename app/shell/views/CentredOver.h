#pragma once

#include <QPoint>

class QWidget;

namespace orrindel {

// Where `placed` goes to stand centred over `over`, frame over frame, kept within the screen
// `over` is on.
QPoint centredOver(const QWidget& placed, const QWidget& over);

} // namespace orrindel
