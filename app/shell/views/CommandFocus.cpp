#include "app/shell/views/CommandFocus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMenuBar>
#include <QWidget>

namespace orrindel {

namespace {

bool isMenuBar(const QWidget* widget) {
    return qobject_cast<const QMenuBar*>(widget) != nullptr;
}

} // namespace

CommandFocus::CommandFocus(QWidget* window) : QObject(window), window_(window) {
    follow(window->focusWidget());
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
}

void CommandFocus::follow(QWidget* now) {
    if (!now || now->window() != window_ || isMenuBar(now) || now == last_)
        return;
    if (last_)
        last_->removeEventFilter(this);
    last_ = now;
    now->installEventFilter(this);
}

bool CommandFocus::eventFilter(QObject* watched, QEvent* event) {
    // The menu bar takes the focus as a menu opens from the keyboard. The menu's items act on the
    // widget it leaves, so that keeps what a menu opening lets it keep: a field its selection.
    if (watched == last_ && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::MenuBarFocusReason) {
        QFocusEvent asMenu(QEvent::FocusOut, Qt::PopupFocusReason);
        QCoreApplication::sendEvent(watched, &asMenu);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QWidget* CommandFocus::widgetIn(const QWidget* window) {
    if (!window)
        return nullptr;
    QWidget* focused = window->focusWidget();
    if (!isMenuBar(focused))
        return focused;
    const auto* remembered =
        window->findChild<CommandFocus*>(QString(), Qt::FindDirectChildrenOnly);
    QWidget* before = remembered ? remembered->last_.data() : nullptr;
    return before && before->window() == window ? before : nullptr;
}

} // namespace orrindel
