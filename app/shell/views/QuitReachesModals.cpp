/*
 * Filters a window's events for WindowBlocked and lends the Quit action to the active modal if it
 * was opened over that window.
 */
#include "app/shell/views/QuitReachesModals.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace orrindel {

namespace {

// Whether `modal` was opened over `window`: one of its parents lies in that window.
bool isOver(const QWidget* modal, const QWidget* window) {
    // The walk crosses window borders: for an alert over a sheet over a window, both the sheet and
    // the window match.
    for (const QWidget* parent = modal->parentWidget(); parent; parent = parent->parentWidget())
        if (parent->window() == window)
            return true;
    return false;
}

} // namespace

QuitReachesModals::QuitReachesModals(QAction* quit, QWidget* window)
    : QObject(window), quit_(quit) {
    window->installEventFilter(this);
}

bool QuitReachesModals::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowBlocked && quit_) {
        auto* blocked = qobject_cast<QWidget*>(watched);
        QWidget* modal = QApplication::activeModalWidget();
        if (blocked && modal && modal != blocked && isOver(modal, blocked) &&
            !modal->actions().contains(quit_)) {
            modal->addAction(quit_);
            // The modal is now watched too, so one that blocks it gets the action the same way.
            modal->installEventFilter(this);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orrindel
