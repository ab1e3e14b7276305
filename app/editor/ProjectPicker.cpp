#include "app/editor/ProjectPicker.h"

#include "kit/ListAccessible.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace orrindel {

ProjectPicker::ProjectPicker(QWidget* parent) : kit::ElidedComboBox(parent) {
    kit::installListAccessibility();
    setFocusPolicy(Qt::StrongFocus);
}

void ProjectPicker::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier))
            break;
        showPopup();
        event->accept();
        return;
    default:
        break;
    }
    QComboBox::keyPressEvent(event);
}

void ProjectPicker::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

} // namespace orrindel
