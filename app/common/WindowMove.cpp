#include "app/common/WindowMove.h"

#include <QWidget>
#include <QWindow>

namespace orrindel {

void moveWindow(QWidget& window, QPoint position) {
    window.move(position);
    QWindow* handle = window.windowHandle();
    if (!window.isWindow() || !window.isVisible() || !handle || !handle->handle())
        return;
    // Asked again after the move, which went at the size reported last: the window manager takes
    // the requests in order and ends at this one.
    if (handle->size() != window.size())
        handle->resize(window.size());
}

} // namespace orrindel
