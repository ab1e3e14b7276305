/*
 * Draws one separator line and gives the painter back in the state it came in.
 */
#include "kit/ListSeparators.h"

#include "kit/SemanticColor.h"

#include <QPainter>

namespace orrindel::kit::ListSeparators {

void paint(QPainter& painter, const QRect& row, const QPalette& palette, int leading) {
    painter.save();
    painter.setPen(QPen(SemanticColor::separator(palette), 1));
    // A 40-pixel row from 0 has bottom() 39, so y is 39.5 and the 1-pixel pen fills exactly its
    // last line.
    const qreal y = row.bottom() + 0.5;
    painter.drawLine(QPointF(row.left() + leading, y), QPointF(row.right() + 1, y));
    painter.restore();
}

} // namespace orrindel::kit::ListSeparators
