#include "kit/HoverFollowsPointer.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace orrindel::kit {

namespace {

bool pointerOver(const QWidget* widget) {
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    return under && (under == widget || widget->isAncestorOf(under));
}

void leaveIfPointerGone(QWidget* button) {
    if (!button->underMouse() || pointerOver(button))
        return;
    // What Qt does when the pointer leaves a widget: the attribute the style reads, then the
    // event the widget repaints on.
    button->setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    button->update();
}

} // namespace

void hoverFollowsPointer(QWidget* button) {
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, button,
                     [button](QWindow* focused) {
                         if (focused && focused == button->window()->windowHandle())
                             leaveIfPointerGone(button);
                     });
}

} // namespace orrindel::kit
