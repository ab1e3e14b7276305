/*
 * Measures, places and paints a line of chips with a count of the rest. fit() picks how many items
 * to show by trying widths from idealWidth(), then records a rectangle for each part; paint()
 * draws those rectangles and measures nothing. Both derive the caption font from the font they are
 * given, so pass paint() the same font as fit(), or the texts won't match their rectangles.
 */
#include "kit/ChipLineLayout.h"

#include "kit/Capsule.h"
#include "kit/SemanticColor.h"
#include "kit/Tokens.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace orrindel::kit {

namespace {

QString countText(const QStringList& items, int shown) {
    const auto left = items.size() - shown;
    return left > 0 ? QStringLiteral("+%1").arg(left) : QString();
}

} // namespace

// `shown` must not exceed the number of items, since they are read with at().
int ChipLineLayout::idealWidth(const QStringList& items, const QFont& font, int shown) {
    const QFont caption = Capsule::captionFont(font);
    int width = 0;
    int parts = 0;
    for (int i = 0; i < shown; ++i) {
        width += Capsule::idealSize(caption, items.at(i), false).width();
        ++parts;
    }
    if (const QString count = countText(items, shown); !count.isEmpty()) {
        width += QFontMetrics(caption).horizontalAdvance(count);
        ++parts;
    }
    // Gaps go between parts only. Two chips of 30 and 40 with a count of 15 make three parts: 85
    // plus two gaps of 4 is 93.
    return width + std::max(0, parts - 1) * px(Space::xs);
}

int ChipLineLayout::height(const QFont& font) {
    return Capsule::idealSize(Capsule::captionFont(font), QStringLiteral("+"), false).height();
}

ChipLineLayout ChipLineLayout::fit(const QStringList& items, const QFont& font, int width) {
    int shown = static_cast<int>(items.size());
    // Drops items from the end until the rest fit together with their count. For chips of 30, 40
    // and 50 in a width of 100, three need 128 and two with a count of 15 need 93, so two show. At
    // zero the loop stops even if the count alone is too wide.
    while (shown > 0 && idealWidth(items, font, shown) > width)
        --shown;
    const QFont caption = Capsule::captionFont(font);
    const int lineHeight = height(font);
    ChipLineLayout layout;
    int x = 0;
    for (int i = 0; i < shown; ++i) {
        const QSize size = Capsule::idealSize(caption, items.at(i), false);
        layout.chips.push_back(
            {items.at(i), QRect(QPoint(x, (lineHeight - size.height()) / 2), size)});
        x += size.width() + px(Space::xs);
    }
    if (QString count = countText(items, shown); !count.isEmpty()) {
        const int countWidth = QFontMetrics(caption).horizontalAdvance(count);
        // The rectangle is one pixel wider than the measured text; idealWidth() doesn't include
        // that pixel.
        layout.count = {std::move(count), QRect(x, 0, countWidth + 1, lineHeight)};
    }
    return layout;
}

void ChipLineLayout::paint(QPainter& painter, const QPoint& origin, const QFont& font,
                           const QPalette& palette) const {
    const QFont caption = Capsule::captionFont(font);
    const QColor fill = SemanticColor::quaternaryFill(palette);
    const QColor text = SemanticColor::primary(palette);
    for (const Part& chip : chips)
        Capsule::paint(painter, QRectF(chip.rect.translated(origin)), caption, chip.text, fill,
                       text);
    if (count.text.isEmpty())
        return;
    // The caller's font and pen are put back afterwards.
    painter.save();
    painter.setFont(caption);
    painter.setPen(SemanticColor::secondary(palette));
    painter.drawText(count.rect.translated(origin), Qt::AlignLeft | Qt::AlignVCenter, count.text);
    painter.restore();
}

} // namespace orrindel::kit
