#include "kit/GlassPanel.h"

#include "kit/Environment.h"
#include "kit/KitColor.h"
#include "kit/SemanticColor.h"
#include "kit/Tokens.h"

#include <QPainter>
#include <QPainterPath>

namespace orrindel::kit {

GlassPanel::GlassPanel(QWidget* parent) : QWidget(parent) {}

QColor GlassPanel::borderColor() const {
    return increasedContrastOf(this) ? withOpacity(SemanticColor::primary(palette()), 0.45)
                                     : SemanticColor::separator(palette());
}

double GlassPanel::borderWidth() const {
    return increasedContrastOf(this) ? 1.0 : 0.5;
}

void GlassPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    QPainterPath path;
    path.addRoundedRect(shape, Radius::panel, Radius::panel);
    painter.fillPath(path, SemanticColor::material(palette()));
    const double width = borderWidth();
    const qreal inset = width / 2;
    QPainterPath border;
    border.addRoundedRect(shape.adjusted(inset, inset, -inset, -inset), Radius::panel - inset,
                          Radius::panel - inset);
    painter.strokePath(border, QPen(borderColor(), width));
}

} // namespace orrindel::kit
