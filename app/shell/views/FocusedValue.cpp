/*
 * Lets menus find an action by name in the active window. Each value is a child object of its
 * publisher, so current() searches the window's object tree and nothing needs registering or
 * removing.
 */
#include "app/shell/views/FocusedValue.h"

#include "app/shell/views/CommandFocus.h"

#include <QApplication>
#include <QWidget>

namespace orrindel {

FocusedValue::FocusedValue(Name name, Scope scope, QWidget* publisher, std::function<void()> action)
    : QObject(publisher), name_(name), scope_(scope), publisher_(publisher),
      action_(std::move(action)) {}

void FocusedValue::setAction(std::function<void()> action) {
    action_ = std::move(action);
    emit changed();
}

void FocusedValue::setRevealed(bool revealed) {
    if (revealed_ == revealed)
        return;
    // Set before the signal, so listeners that read the state back get the new one.
    revealed_ = revealed;
    emit changed();
}

bool FocusedValue::offeredNow() const {
    if (!action_ || !publisher_->isVisible())
        return false;
    QWidget* active = QApplication::activeWindow();
    if (!active || publisher_->window() != active)
        return false;
    if (scope_ == Scope::window)
        return true;
    // Asking for the plain focus widget would withdraw the offer as soon as a menu opened from the
    // keyboard.
    QWidget* focus = CommandFocus::widgetIn(active);
    return focus && (focus == publisher_ || publisher_->isAncestorOf(focus));
}

FocusedValue* FocusedValue::current(Name name) {
    QWidget* active = QApplication::activeWindow();
    if (!active)
        return nullptr;
    // Several publishers may share a name; the first one found that is offered now wins.
    for (FocusedValue* value : active->findChildren<FocusedValue*>())
        if (value->name_ == name && value->offeredNow())
            return value;
    return nullptr;
}

} // namespace orrindel
