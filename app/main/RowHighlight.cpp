/*
 * Paints the selection of one list row, with the shape and radius taken from the kit and the
 * accent from the view.
 */
#include "app/main/RowHighlight.h"

#include "kit/Environment.h"
#include "kit/KitColor.h"
#include "kit/RoundedShape.h"
#include "kit/RowHighlight.h"

#include <QPainter>

namespace orrindel::RowHighlight {

void paint(QPainter& painter, const QRect& row, const QWidget* view) {
    // The antialiasing set below must not reach the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    kit::RoundedShape::fill(painter, kit::RowHighlight::shape(row), kit::RowHighlight::kRadius,
                            kit::withOpacity(kit::accentOf(view).fill().resolve(view), 0.2));
    painter.restore();
}

} // namespace orrindel::RowHighlight
