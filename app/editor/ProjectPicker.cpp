#include "app/editor/ProjectPicker.h"

#include "kit/ListAccessible.h"

#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>

namespace orrindel {

ProjectPicker::ProjectPicker(QWidget* parent) : QComboBox(parent) {
    kit::installListAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    // Project names have no length limit: a long one is shortened, never the pane widened.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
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

QString ProjectPicker::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width());
}

void ProjectPicker::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void ProjectPicker::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

} // namespace orrindel
