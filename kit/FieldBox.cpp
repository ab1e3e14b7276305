#include "kit/FieldBox.h"

#include "kit/Environment.h"
#include "kit/SemanticColor.h"
#include "kit/Tokens.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orrindel::kit {

double FieldBox::monospacedAscenderInset() {
    static const double inset =
        QFontMetricsF(QFontDatabase::systemFont(QFontDatabase::FixedFont)).ascent() +
        editorInsets().top();
    return inset;
}

FieldBox::FieldBox(QWidget* field, QMargins insets, QWidget* parent)
    : QWidget(parent), field_(field) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets);
    layout->addWidget(field_);
    if (auto* line = qobject_cast<QLineEdit*>(field_))
        line->setFrame(false);
    if (auto* editor = qobject_cast<QAbstractScrollArea*>(field_)) {
        editor->setFrameShape(QFrame::NoFrame);
        editor->viewport()->setAutoFillBackground(false);
        editor->setAutoFillBackground(false);
    }
    // The box draws the field's background; the field itself stays clear.
    QPalette clear = field_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(clear);
    field_->installEventFilter(this);
    setFocusProxy(field_);
}

bool FieldBox::focused() const {
    return field_->hasFocus();
}

QColor FieldBox::borderColor() const {
    return focused() ? accentOf(this).fill().resolve(this) : SemanticColor::separator(palette());
}

bool FieldBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void FieldBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    QPainterPath box;
    box.addRoundedRect(shape, Radius::control, Radius::control);
    painter.fillPath(box, SemanticColor::controlBackground(palette()));
    const qreal width = borderWidth();
    const qreal inset = width / 2;
    QPainterPath border;
    border.addRoundedRect(shape.adjusted(inset, inset, -inset, -inset), Radius::control - inset,
                          Radius::control - inset);
    painter.strokePath(border, QPen(borderColor(), width));
}

FieldBox* fieldBox(QWidget* field, QWidget* parent) {
    return new FieldBox(field, FieldBox::fieldInsets(), parent);
}

FieldBox* editorFieldBox(QWidget* editor, QWidget* parent) {
    return new FieldBox(editor, FieldBox::editorInsets(), parent);
}

} // namespace orrindel::kit
