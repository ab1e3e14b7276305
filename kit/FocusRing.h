#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

// The kit's keyboard-focus ring, the same on every control: a 2-pixel line in the highlight
// colour (the accent's fill once the theme has set it) at half strength. It goes just outside
// the control's shape, in the margin the control keeps for it; a box that fills its widget (the
// diff of a file change) has it just inside its edge.
namespace orrindel::kit::FocusRing {

inline constexpr qreal kWidth = 2;

QColor color(const QWidget* widget);

// Around `shape`, a rounded rectangle of `radius` (a circle when the radius is half its side):
// the ring's inner edge touches the shape, so the control keeps kWidth pixels free around it.
void paintAround(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget);

// Just inside `shape`'s edge, over what the box draws there.
void paintInside(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget);

} // namespace orrindel::kit::FocusRing
