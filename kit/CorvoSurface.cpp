#include "kit/CorvoSurface.h"

#include "kit/Environment.h"
#include "kit/KitColor.h"
#include "kit/SemanticColor.h"
#include "kit/Tokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orrindel::kit {

CorvoSurface::CorvoSurface(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

QColor CorvoSurface::borderColor() const {
    return increasedContrastOf(this) ? withOpacity(SemanticColor::primary(palette()), 0.45)
                                     : SemanticColor::separator(palette());
}

double CorvoSurface::borderWidth() const {
    return increasedContrastOf(this) ? 1.0 : 0.5;
}

void CorvoSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel at the bottom is left for the shadow.
    const QRectF shape = QRectF(rect()).adjusted(0, 0, 0, -1);
    QPainterPath path;
    path.addRoundedRect(shape, radius_, radius_);

    QPainterPath shadow;
    shadow.addRoundedRect(shape.translated(0, 0.5).adjusted(-0.5, 0, 0.5, 0.5), radius_, radius_);
    painter.fillPath(shadow, QColor(0, 0, 0, 10));

    painter.fillPath(path, SemanticColor::controlBackground(palette()));
    QLinearGradient sheen(shape.topLeft(), shape.bottomLeft());
    sheen.setColorAt(0, QColor(255, 255, 255, 10));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(path, sheen);

    const double width = borderWidth();
    const qreal inset = width / 2;
    QPainterPath border;
    border.addRoundedRect(shape.adjusted(inset, inset, -inset, -inset), radius_ - inset,
                          radius_ - inset);
    painter.strokePath(border, QPen(borderColor(), width));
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
    static_cast<QVBoxLayout*>(layout())->addWidget(widget);
}

} // namespace orrindel::kit
