#include "app/shell/views/KeyboardBackAfterDialogs.h"

#include "app/shell/views/WindowUnderDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

namespace orrindel {

KeyboardBackAfterDialogs::KeyboardBackAfterDialogs(QWidget* window)
    : QObject(window), window_(window) {
    qApp->installEventFilter(this);
}

bool KeyboardBackAfterDialogs::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::WindowDeactivate && type != QEvent::Hide)
        return QObject::eventFilter(watched, event);
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow() || !dialog->parentWidget() ||
        windowUnderDialogs(dialog) != window_)
        return QObject::eventFilter(watched, event);
    // A dialog that hides stops being the active window first, before it leaves the screen.
    if (type == QEvent::WindowDeactivate && dialog->isHidden())
        leaving_ = dialog;
    // It hears of its hiding once it has asked the display to take it off the screen: the request
    // for the keyboard reaches the window manager after that. The window manager may still count
    // it as the window's until it is gone for good: once more then, for a dialog that goes as it
    // closes.
    if (type == QEvent::Hide && !event->spontaneous() && leaving_ == dialog) {
        leaving_ = nullptr;
        QWidget* over = dialog->parentWidget()->window();
        const auto giveBack = [over] {
            if (over->isVisible())
                over->activateWindow();
        };
        giveBack();
        if (dialog->testAttribute(Qt::WA_DeleteOnClose))
            connect(dialog, &QObject::destroyed, over, giveBack);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orrindel
