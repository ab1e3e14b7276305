/*
 * Filters the application's events for window activations and, when a modal dialog shows over the
 * activated window, activates the frontmost one. modalInFront finds it by calling itself on each
 * modal window it meets, until nothing shows over that one.
 */
#include "app/shell/views/KeyboardToModalDialogs.h"

#include "app/shell/views/WindowUnderDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace orrindel {

namespace {

// The modal window showing over `window`, and the one over that, to the one in front.
QWidget* modalInFront(const QWidget* window) {
    for (QWidget* shown : QApplication::topLevelWidgets()) {
        if (shown == window || !shown->isVisible() || shown->windowModality() == Qt::NonModal ||
            !shown->parentWidget() || shown->parentWidget()->window() != window)
            continue;
        QWidget* over = modalInFront(shown);
        return over ? over : shown;
    }
    return nullptr;
}

} // namespace

KeyboardToModalDialogs::KeyboardToModalDialogs(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
}

bool KeyboardToModalDialogs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::WindowActivate)
        return QObject::eventFilter(watched, event);
    auto* activated = qobject_cast<QWidget*>(watched);
    if (!activated || !activated->isWindow() || windowUnderDialogs(activated) != window_)
        return QObject::eventFilter(watched, event);
    // The dialog's own activation comes back through this filter. Nothing modal shows over the
    // frontmost one, so modalInFront then gives null and the exchange ends there.
    if (QWidget* modal = modalInFront(activated))
        modal->activateWindow();
    return QObject::eventFilter(watched, event);
}

} // namespace orrindel
