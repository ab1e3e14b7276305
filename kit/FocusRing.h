#pragma once

#include <QColor>
#include <QRectF>

#include <initializer_list>

class QPainter;
class QWidget;

// The kit's keyboard-focus ring, the same on every control: a solid 2-pixel line in the accent's
// fill, darkened in light appearance or lightened in dark until it contrasts at least 3:1 with
// what it is drawn over, as a mark that is not text must to be made out. It goes just outside the
// control's shape, in the margin the control keeps for it, over the window's surfaces; a box that
// fills its widget (the diff of a file change, a chosen tab, a filled button, a field's frame) has
// it just inside its edge, over what it draws there.
namespace orrindel::kit::FocusRing {

inline constexpr qreal kWidth = 2;
// WCAG 2's least contrast for a mark that is not text.
inline constexpr double kLeastContrast = 3.0;

// Over any of the window's surfaces: its background, its fields' and its buttons', the faint fill
// of grouped rows and a hairline over a field.
QColor color(const QWidget* widget);
// Over each of `under` (laid over the window's background where they are translucent), toward
// black or white, whichever they leave more room for.
QColor colorOver(const QWidget* widget, std::initializer_list<QColor> under);

// The shape of a control drawn over all of `widget` but the kWidth pixels it keeps free around it
// for the ring.
QRectF shapeInsideMargin(const QWidget* widget);

// Around `shape`, a rounded rectangle of `radius` (a circle when the radius is half its side):
// the ring's inner edge touches the shape, so the control keeps kWidth pixels free around it.
void paintAround(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget);

// Just inside `shape`'s edge, over what the box draws there: `under`, or the window's surfaces
// when that is left empty.
void paintInside(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget,
                 std::initializer_list<QColor> under = {});

} // namespace orrindel::kit::FocusRing
