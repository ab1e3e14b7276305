#include "app/common/FocusReturn.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace orrindel {

bool holdsFocus(const QWidget* widget) {
    const QWidget* focused = widget->window()->focusWidget();
    return focused && (focused == widget || widget->isAncestorOf(focused));
}

void returnFocusAfter(QDialog* dialog, QWidget* window) {
    QPointer<QWidget> had = window->focusWidget();
    if (!had)
        return;
    // Once the dialog's own marks are gone too and the controls it turned off are on again.
    QObject::connect(dialog, &QObject::destroyed, window, [window, had] {
        QTimer::singleShot(0, window, [window, had] {
            if (had && had->isVisible() && had->isEnabled() && window->focusWidget() != had)
                had->setFocus(Qt::OtherFocusReason);
        });
    });
}

} // namespace orrindel
