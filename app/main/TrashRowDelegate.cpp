/*
 * Sizes and paints a list row of one or two lines: a title in medium weight and, when the model
 * has one, a smaller line below it. sizeHint and paint build their geometry from the same
 * paddings, gap and font helpers, so a change to the layout in one has to be made in the other, or
 * text is clipped or left with spare room.
 */
#include "app/main/TrashRowDelegate.h"

#include "app/main/RowHighlight.h"
#include "app/main/TrashListModel.h"
#include "kit/SemanticColor.h"

#include <QPainter>

namespace orrindel {

namespace {

// Sets the text 4 pixels further in than the highlight's own inset.
constexpr int kPadX = 4 + kit::RowHighlight::kInset;
constexpr int kPadY = 8;
constexpr int kLineGap = 2;

QFont titleFont(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::Medium);
    return font;
}

QFont captionFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

} // namespace

QSize TrashRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // With a title 18 pixels high and a caption of 15, the row takes 18 + 16 = 34 pixels without a
    // date line and 34 + 2 + 15 = 51 with one.
    int height = QFontMetrics(titleFont(option.font)).height() + 2 * kPadY;
    if (!index.data(TrashListModel::dateLineRole).toString().isEmpty())
        height += kLineGap + QFontMetrics(captionFont(option.font)).height();
    return {option.rect.width(), height};
}

void TrashRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // Highlight and focus mark go down before the text, which would otherwise be painted over.
    if (option.state & QStyle::State_Selected)
        RowHighlight::paint(*painter, option.rect, option.widget);
    if (option.state & QStyle::State_HasFocus)
        kit::RowHighlight::paintFocus(*painter, option.rect, option.widget);
    // The view hands the same painter to row after row, so the font and pen set below must not
    // leak into the next one.
    painter->save();
    const QRect text = option.rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    const QFont title = titleFont(option.font);
    const QFontMetrics titleMetrics(title);
    painter->setFont(title);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(
        QRect(text.left(), text.top(), text.width(), titleMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    const QString line = index.data(TrashListModel::dateLineRole).toString();
    if (!line.isEmpty()) {
        const QFont caption = captionFont(option.font);
        const QFontMetrics captionMetrics(caption);
        painter->setFont(caption);
        painter->setPen(kit::SemanticColor::secondary(option.palette));
        painter->drawText(QRect(text.left(), text.top() + titleMetrics.height() + kLineGap,
                                text.width(), captionMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          captionMetrics.elidedText(line, Qt::ElideRight, text.width()));
    }
    painter->restore();
}

} // namespace orrindel
