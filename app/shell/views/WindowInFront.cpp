/*
 * Prefers Qt's active window, otherwise takes the first visible, unminimised top-level window of
 * type Qt::Window, which passes over dialogs and popups.
 */
#include "app/shell/views/WindowInFront.h"

#include <QApplication>
#include <QWidget>

namespace orrindel {

QWidget* windowInFront() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->isMinimized() && window->windowType() == Qt::Window)
            return window;
    return nullptr;
}

} // namespace orrindel
