/*
 * Paints a text button by hand on top of QAbstractButton, which supplies the clicks and the
 * pressed state. paintEvent() reads the accent, palette and state each time, so nothing about the
 * look is stored but prominent_. Fill, border, focus ring and text are drawn in that order, each
 * over the last.
 */
#include "kit/GlassButton.h"

#include "kit/Environment.h"
#include "kit/FocusRing.h"
#include "kit/RoundedShape.h"
#include "kit/SemanticColor.h"
#include "kit/Tokens.h"

#include <QPainter>

namespace orrindel::kit {

GlassButton::GlassButton(const QString& text, bool prominent, QWidget* parent)
    : QAbstractButton(parent), prominent_(prominent) {
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double GlassButton::opacity() const {
    // Tested before isDown(), so a disabled button stays at 0.4 even while held down.
    if (!isEnabled())
        return 0.4;
    return isDown() ? 0.8 : 1.0;
}

QColor GlassButton::foregroundColor() const {
    return prominent_ ? accentOf(this).onFill().resolve(this) : SemanticColor::primary(palette());
}

QColor GlassButton::borderColor() const {
    return RoundedShape::hairline(this).color;
}

double GlassButton::borderWidth() const {
    return RoundedShape::hairline(this).width;
}

QSize GlassButton::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(text()) + 2 * px(Space::m),
            metrics.height() + 2 * px(Space::xs)};
}

void GlassButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so it fades the border, ring and text together with the fill.
    painter.setOpacity(opacity());
    const QRectF shape(rect());
    const QColor fill =
        prominent_ ? accentOf(this).fill().resolve(this) : SemanticColor::material(palette());
    RoundedShape::fill(painter, shape, Radius::control, fill);
    RoundedShape::strokeInside(painter, shape, Radius::control, borderColor(), borderWidth());
    if (hasFocus())
        FocusRing::paintInside(painter, shape, Radius::control, this, {fill});
    painter.setPen(foregroundColor());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace orrindel::kit
