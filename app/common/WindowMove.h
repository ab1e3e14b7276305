#pragma once

#include <QPoint>

class QWidget;

namespace orrindel {

// Moves a window to `position` (what QWidget::move takes) at the size the application has it at.
// Qt moves a window on the screen at the size the window system reported last; a late report of
// the size the window had before the application resized it would have the move ask the window
// manager for that size again, and the window would stand on the screen at a size it no longer
// has, its content laid out for the other.
void moveWindow(QWidget& window, QPoint position);

} // namespace orrindel
