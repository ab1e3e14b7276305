#include "kit/GlassButton.h"

#include "kit/Environment.h"
#include "kit/KitColor.h"
#include "kit/SemanticColor.h"
#include "kit/Tokens.h"

#include <QPainter>
#include <QPainterPath>

namespace orrindel::kit {

GlassButton::GlassButton(const QString& text, bool prominent, QWidget* parent)
    : QAbstractButton(parent), prominent_(prominent) {
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double GlassButton::opacity() const {
    if (!isEnabled())
        return 0.4;
    return isDown() ? 0.8 : 1.0;
}

QColor GlassButton::foregroundColor() const {
    return prominent_ ? accentOf(this).onFill().resolve(this) : SemanticColor::primary(palette());
}

QColor GlassButton::borderColor() const {
    return increasedContrastOf(this) ? withOpacity(SemanticColor::primary(palette()), 0.45)
                                     : SemanticColor::separator(palette());
}

double GlassButton::borderWidth() const {
    return increasedContrastOf(this) ? 1.0 : 0.5;
}

QSize GlassButton::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(text()) + 2 * px(Space::m),
            metrics.height() + 2 * px(Space::xs)};
}

void GlassButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const QRectF shape(rect());
    QPainterPath path;
    path.addRoundedRect(shape, Radius::control, Radius::control);
    painter.fillPath(path, prominent_ ? accentOf(this).fill().resolve(this)
                                      : SemanticColor::material(palette()));
    // The border stays inside the shape.
    const double width = borderWidth();
    const qreal inset = width / 2;
    QPainterPath border;
    border.addRoundedRect(shape.adjusted(inset, inset, -inset, -inset), Radius::control - inset,
                          Radius::control - inset);
    painter.strokePath(border, QPen(borderColor(), width));
    if (hasFocus()) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.6f);
        painter.strokePath(border, QPen(ring, 1.5));
    }
    painter.setPen(foregroundColor());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace orrindel::kit
