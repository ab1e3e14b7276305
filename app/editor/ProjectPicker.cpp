#include "app/editor/ProjectPicker.h"

#include "kit/ListAccessible.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QWheelEvent>

namespace orrindel {

namespace {

// The keys with which QComboBox steps to another item, or that confirm one.
bool stepsOrConfirms(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

} // namespace

ProjectPicker::ProjectPicker(QWidget* parent) : kit::ElidedComboBox(parent) {
    kit::installListAccessibility();
    setFocusPolicy(Qt::StrongFocus);
}

void ProjectPicker::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool steps = stepsOrConfirms(event->key());
    const bool types = !steps && !typed.isEmpty() && typed.front().isPrint();
    if (!steps && !types) {
        QComboBox::keyPressEvent(event);
        return;
    }
    // QComboBox steps to another item on some of these keys whatever the modifiers, and chooses
    // the first item a typed text starts: either would move the secret with no menu shown. With
    // Ctrl or Meta (or Alt, for typed text) they are the window's keys.
    Qt::KeyboardModifiers windows = Qt::ControlModifier | Qt::MetaModifier;
    if (types)
        windows |= Qt::AltModifier;
    if (event->modifiers() & windows) {
        event->ignore();
        return;
    }
    showPopup();
    if (types)
        view()->keyboardSearch(typed);
    event->accept();
}

void ProjectPicker::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

} // namespace orrindel
