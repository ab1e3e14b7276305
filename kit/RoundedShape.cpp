/*
 * Builds rounded rectangle paths to fill or stroke, and picks the border's colour and width from
 * the widget's palette and contrast setting.
 */
#include "kit/RoundedShape.h"

#include "kit/Environment.h"
#include "kit/KitColor.h"
#include "kit/SemanticColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace orrindel::kit::RoundedShape {

void fill(QPainter& painter, const QRectF& shape, qreal radius, const QBrush& brush) {
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    painter.fillPath(path, brush);
}

void strokeInside(QPainter& painter, const QRectF& shape, qreal radius, const QColor& color,
                  qreal width) {
    // A stroke lies half on each side of its path. With width 1 and radius 5 the path moves in by
    // 0.5 and takes radius 4.5, so the stroke's outer edge meets the shape with radius 5.
    const qreal inset = width / 2;
    QPainterPath path;
    path.addRoundedRect(shape.adjusted(inset, inset, -inset, -inset), radius - inset,
                        radius - inset);
    painter.strokePath(path, QPen(color, width));
}

Border hairline(const QWidget* widget) {
    if (increasedContrastOf(widget))
        return {withOpacity(SemanticColor::primary(widget->palette()), 0.45), 1.0};
    return {SemanticColor::separator(widget->palette()), 0.5};
}

} // namespace orrindel::kit::RoundedShape
