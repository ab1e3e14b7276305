/*
 * Measures and paints one line of text on a filled capsule; callers pass both functions the same
 * font so that the text fits. paint() starts the text after the left padding, so the room
 * idealSize() adds for a remove symbol stays free at the right.
 */
#include "kit/Capsule.h"

#include "kit/Tokens.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orrindel::kit::Capsule {

QFont captionFont(const QFont& base, bool medium) {
    QFont font = base;
    // A font sized in pixels reports -1 points; 10 replaces it, which gives a caption of 8.5.
    const qreal size = base.pointSizeF() > 0 ? base.pointSizeF() : 10;
    font.setPointSizeF(size - 1.5);
    if (medium)
        font.setWeight(QFont::Medium);
    return font;
}

QSize idealSize(const QFont& caption, const QString& text, bool removable) {
    const QFontMetrics metrics(caption);
    int width = metrics.horizontalAdvance(text) + 2 * px(Space::s);
    int height = metrics.height() + 2 * px(Space::xxs);
    if (removable) {
        width += px(Space::xs) + kRemoveSymbolSize;
        // The symbol with its padding needs 10 + 4 = 14 pixels, so the 16-pixel button sets the
        // least height.
        height = std::max({height, kRemoveSymbolSize + 2 * px(Space::xxs), kRemoveButtonSize});
    }
    return {width, height};
}

void paint(QPainter& painter, const QRectF& rect, const QFont& caption, const QString& text,
           const QColor& fill, const QColor& foreground) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    const qreal radius = rect.height() / 2;
    capsule.addRoundedRect(rect, radius, radius);
    painter.fillPath(capsule, fill);
    painter.setFont(caption);
    painter.setPen(foreground);
    const QRectF textRect = rect.adjusted(px(Space::s), 0, 0, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace orrindel::kit::Capsule
