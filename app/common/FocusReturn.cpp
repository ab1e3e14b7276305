#include "app/common/FocusReturn.h"

#include <QDialog>
#include <QTimer>
#include <QWidget>

namespace orrindel {

bool holdsFocus(const QWidget* widget) {
    const QWidget* focused = widget->window()->focusWidget();
    return focused && (focused == widget || widget->isAncestorOf(focused));
}

void returnFocusAfter(QDialog* dialog, QWidget* had) {
    if (!had)
        return;
    // Once the dialog's marks are gone too, and the controls it turned off are on again.
    QObject::connect(dialog, &QObject::destroyed, had, [had] {
        QTimer::singleShot(0, had, [had] {
            if (had->isVisible() && had->isEnabled() && had->window()->focusWidget() != had)
                had->setFocus(Qt::OtherFocusReason);
        });
    });
}

} // namespace orrindel
