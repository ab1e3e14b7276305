/*
 * Measures and paints sidebar rows from the roles that SidebarListModel answers. Both steps take
 * the gap above a row from gapAbove(), so the height reserved and the space left blank stay equal.
 * A header is drawn as text and done; other rows get their highlight first, then symbol, badge and
 * name on top. The badge comes before the name because its width decides how much room the name
 * has.
 */
#include "app/main/SidebarRowDelegate.h"

#include "app/main/RowHighlight.h"
#include "app/main/SidebarListModel.h"
#include "kit/Environment.h"
#include "kit/RowHighlight.h"
#include "kit/SemanticColor.h"
#include "kit/Symbol.h"

#include <QPainter>

namespace orrindel {

namespace {

constexpr int kRowHeight = 28;
constexpr int kHeaderHeight = 26;
constexpr int kInset = 18;
// Recently Deleted is a section of its own without a header: a gap with a hairline in its middle
// sets it apart from the projects or tags above.
constexpr int kSectionGap = 17;

bool isKind(const QModelIndex& index, SidebarListModel::RowKind kind) {
    return index.data(SidebarListModel::kindRole).toInt() == static_cast<int>(kind);
}

bool isHeader(const QModelIndex& index) {
    return isKind(index, SidebarListModel::RowKind::header);
}

int gapAbove(const QModelIndex& index) {
    return isKind(index, SidebarListModel::RowKind::recentlyDeleted) ? kSectionGap : 0;
}

} // namespace

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // A header is 26 high, a project or tag 28, and Recently Deleted 28 + 17 = 45.
    return {option.rect.width(), (isHeader(index) ? kHeaderHeight : kRowHeight) + gapAbove(index)};
}

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QWidget* view = option.widget;
    const QPalette& palette = option.palette;
    // The view paints its rows with one painter, so each way out of this method must restore it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (isHeader(index)) {
        QFont font = option.font;
        font.setPointSizeF(font.pointSizeF() * 0.85);
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(kit::SemanticColor::secondary(palette));
        painter->drawText(option.rect.adjusted(kInset - 4, 6, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();
        return;
    }
    const int gap = gapAbove(index);
    if (gap > 0) {
        // 17 / 2 is 8, so the one-pixel line has 8 pixels above it and 8 below.
        const int y = option.rect.top() + gap / 2;
        painter->fillRect(
            QRect(option.rect.left() + kInset - 4, y, option.rect.width() - 2 * (kInset - 4), 1),
            kit::SemanticColor::separator(palette));
    }
    // Leaving the gap out keeps the highlight and focus ring on the 28 pixels of the row itself,
    // clear of the hairline.
    const QRect band = option.rect.adjusted(0, gap, 0, 0);
    if (option.state & QStyle::State_Selected)
        RowHighlight::paint(*painter, band, view);
    if (option.state & QStyle::State_HasFocus)
        kit::RowHighlight::paintFocus(*painter, band, view);

    const QRect row = band.adjusted(kInset, 0, -kInset, 0);
    const QRectF symbolRect(row.left(), row.center().y() - 8, 16, 16);
    kit::drawSymbol(*painter, index.data(SidebarListModel::symbolRole).toString(), symbolRect,
                    kit::accentOf(view).fill().resolve(view));

    const int badge = index.data(SidebarListModel::badgeRole).toInt();
    int textRight = row.right();
    if (badge > 0) {
        QFont font = option.font;
        font.setPointSizeF(font.pointSizeF() * 0.85);
        painter->setFont(font);
        const QString number = QString::number(badge);
        // The 12 extra pixels leave 6 on each side of the number. The corner radius of 9 is half
        // the height of 18, which makes the ends round.
        const int width = QFontMetrics(font).horizontalAdvance(number) + 12;
        const QRect capsule(row.right() - width, row.center().y() - 9, width, 18);
        painter->setPen(Qt::NoPen);
        painter->setBrush(kit::SemanticColor::quaternaryFill(palette));
        painter->drawRoundedRect(capsule, 9, 9);
        painter->setPen(kit::SemanticColor::secondary(palette));
        painter->drawText(capsule, Qt::AlignCenter, number);
        textRight = capsule.left() - 6;
    }
    painter->setFont(option.font);
    painter->setPen(kit::SemanticColor::primary(palette));
    // The name starts 24 in: 16 for the symbol and 8 of space. In a row 200 wide starting at 0,
    // the inner row runs from 18 to 181, so without a badge the name gets 181 - 18 - 24 = 139
    // pixels. A number 14 wide makes a capsule of 26 from 155, the text then ends at 149, and 107
    // pixels are left; a longer name is cut with an ellipsis.
    const QRect textRect(row.left() + 24, row.top(), textRight - row.left() - 24, row.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(option.font).elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

} // namespace orrindel
