/*
 * Filters the key events of the whole application and turns Return on a focused button into a
 * press. Qt first sends a ShortcutOverride; accepting it makes the key arrive as a KeyPress, which
 * presses the button, and a KeyRelease follows. Other keys, and Return anywhere else, pass through
 * untouched.
 */
#include "kit/ReturnPressesButton.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

namespace orrindel::kit {

namespace {

bool isReturn(const QKeyEvent* key) {
    // Enter on the number pad carries KeypadModifier, so that one is ignored; Ctrl+Return does not
    // count as Return.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void press(QAbstractButton* button) {
    // A button that is only a menu opens it, as Space does.
    if (auto* tool = qobject_cast<QToolButton*>(button);
        tool && tool->menu() && tool->popupMode() == QToolButton::InstantPopup) {
        // Returns only once the menu has closed.
        tool->showMenu();
        return;
    }
    button->click();
}

} // namespace

ReturnPressesButton::ReturnPressesButton(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

ReturnPressesButton::~ReturnPressesButton() {
    // instance() is null when the application object is already gone.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

QAbstractButton* ReturnPressesButton::pressedBy(QObject* focused) {
    auto* button = qobject_cast<QAbstractButton*>(focused);
    if (!button || qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
        return nullptr;
    if (!button->hasFocus() || !button->isEnabled())
        return nullptr;
    return button;
}

bool ReturnPressesButton::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isReturn(key))
        return false;
    QAbstractButton* button = pressedBy(watched);
    if (!button)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // The key goes to the button, not to a shortcut of its window.
        event->accept();
        return true;
    }
    // Repeats and the release are swallowed without a press, so holding the key down presses once
    // and nothing else acts on it.
    if (type == QEvent::KeyPress && !key->isAutoRepeat())
        press(button);
    return true;
}

} // namespace orrindel::kit
