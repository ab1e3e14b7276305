#include "kit/FocusRing.h"

#include "kit/RoundedShape.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace orrindel::kit::FocusRing {

QColor color(const QWidget* widget) {
    QColor ring = widget->palette().color(QPalette::Highlight);
    ring.setAlphaF(0.5f);
    return ring;
}

void paintAround(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget) {
    const qreal half = kWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(widget), kWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape.adjusted(-half, -half, half, half), radius + half, radius + half);
    painter.restore();
}

void paintInside(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    RoundedShape::strokeInside(painter, shape, radius, color(widget), kWidth);
    painter.restore();
}

} // namespace orrindel::kit::FocusRing
