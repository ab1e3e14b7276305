/*
 * Paints a rounded material background with a hairline just inside its edge, reading colours and
 * width anew at each paint. It sets no layout or margins, so whoever fills the panel must keep the
 * content clear of the corners.
 */
#include "kit/GlassPanel.h"

#include "kit/RoundedShape.h"
#include "kit/SemanticColor.h"
#include "kit/Tokens.h"

#include <QPainter>

namespace orrindel::kit {

GlassPanel::GlassPanel(QWidget* parent) : QWidget(parent) {}

QColor GlassPanel::borderColor() const {
    return RoundedShape::hairline(this).color;
}

double GlassPanel::borderWidth() const {
    return RoundedShape::hairline(this).width;
}

void GlassPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    RoundedShape::fill(painter, shape, Radius::panel, SemanticColor::material(palette()));
    RoundedShape::strokeInside(painter, shape, Radius::panel, borderColor(), borderWidth());
}

} // namespace orrindel::kit
