#include "kit/LineEdit.h"

#include "kit/FocusRing.h"

#include <QPainter>

namespace orrindel::kit {

namespace {

// The corners of the style's frame round a field (Fusion's).
constexpr qreal kFrameRadius = 2;

} // namespace

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent) {}

LineEdit::LineEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

void LineEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!hasFocus() || !hasFrame())
        return;
    // Over the frame, the window's colour darkened (as Fusion draws it), and the field's
    // background just inside it.
    QPainter painter(this);
    const QColor frame = palette().color(QPalette::Window).darker(140);
    FocusRing::paintInside(painter, QRectF(rect()), kFrameRadius, this,
                           {frame, palette().color(QPalette::Base)});
}

} // namespace orrindel::kit
