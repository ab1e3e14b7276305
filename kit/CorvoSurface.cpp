/*
 * Paints a rounded panel in layers, back to front, and builds a padded card on top of it. The
 * surface keeps its bottom pixel out of the panel and the card adds that pixel to its bottom
 * margin, so the two must change together. The border is looked up again at each paint.
 */
#include "kit/CorvoSurface.h"

#include "kit/RoundedShape.h"
#include "kit/SemanticColor.h"
#include "kit/Tokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace orrindel::kit {

CorvoSurface::CorvoSurface(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

QColor CorvoSurface::borderColor() const {
    return RoundedShape::hairline(this).color;
}

double CorvoSurface::borderWidth() const {
    return RoundedShape::hairline(this).width;
}

void CorvoSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel at the bottom is left for the shadow.
    const QRectF shape = QRectF(rect()).adjusted(0, 0, 0, -1);
    // In a widget of 100 by 50 the panel ends at y 49, while this shape runs from y 0.5 to 50. It
    // is painted first so that the panel goes over it.
    RoundedShape::fill(painter, shape.translated(0, 0.5).adjusted(-0.5, 0, 0.5, 0.5), radius_,
                       QColor(0, 0, 0, 10));
    RoundedShape::fill(painter, shape, radius_, SemanticColor::controlBackground(palette()));
    QLinearGradient sheen(shape.topLeft(), shape.bottomLeft());
    sheen.setColorAt(0, QColor(255, 255, 255, 10));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    RoundedShape::fill(painter, shape, radius_, sheen);
    // The border comes last, or the fills would cover it.
    RoundedShape::strokeInside(painter, shape, radius_, borderColor(), borderWidth());
}

CorvoCard::CorvoCard(double padding, QWidget* parent) : CorvoSurface(Radius::card, parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    const int p = px(padding);
    // The extra pixel at the bottom holds the surface's shadow.
    layout->setContentsMargins(p, p, p, p + 1);
    layout->setSpacing(p);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
}

void CorvoCard::addWidget(QWidget* widget) {
    // The cast relies on the QVBoxLayout installed by the constructor; a card must keep that kind
    // of layout.
    static_cast<QVBoxLayout*>(layout())->addWidget(widget);
}

} // namespace orrindel::kit
