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

void returnFocusAfter(QDialog* dialog, QWidget* had) {
    if (!had)
        return;
    QObject::connect(dialog, &QDialog::finished, had, [dialog, had] {
        // Where the focus went while `had` could not keep it.
        QPointer<QWidget> displaced = had->window()->focusWidget();
        if (displaced == had)
            return;
        // Once the dialog's marks are gone too and the controls it turned off are on again; not
        // when the user has taken the focus elsewhere by then.
        QObject::connect(dialog, &QObject::destroyed, had, [had, displaced] {
            QTimer::singleShot(0, had, [had, displaced] {
                if (had->isVisible() && had->isEnabled() &&
                    had->window()->focusWidget() == displaced)
                    had->setFocus(Qt::OtherFocusReason);
            });
        });
    });
}

} // namespace orrindel
