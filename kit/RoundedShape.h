#pragma once

#include <QColor>
#include <QRectF>

class QBrush;
class QPainter;
class QWidget;

// The kit's rounded shapes: filled, and outlined with the stroke kept inside the shape so a
// border never changes a shape's size.
namespace orrindel::kit::RoundedShape {

void fill(QPainter& painter, const QRectF& shape, qreal radius, const QBrush& brush);
void strokeInside(QPainter& painter, const QRectF& shape, qreal radius, const QColor& color,
                  qreal width);

struct Border {
    QColor color;
    qreal width;
};
// A hairline in the separator colour, or with increased contrast a 1-pixel line of the primary
// colour at 45 %.
Border hairline(const QWidget* widget);

} // namespace orrindel::kit::RoundedShape
