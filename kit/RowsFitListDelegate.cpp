/*
 * Keeps each row no wider than the list's viewport and no lower than a minimum height, with
 * padding at both sides. sizeHint and paint take the same padding off the row, so text is measured
 * for the space it is drawn in, and what does not fit is elided.
 */
#include "kit/RowsFitListDelegate.h"

#include "kit/FocusRing.h"
#include "kit/Tokens.h"

#include <QAbstractItemView>
#include <QPainter>

#include <algorithm>

namespace orrindel::kit {

// Installs itself on the list. The view does not own its delegate through setItemDelegate; the
// parent link deletes it with the list.
RowsFitListDelegate::RowsFitListDelegate(QAbstractItemView* list, int minimumHeight, int padding)
    : QStyledItemDelegate(list), list_(list), minimumHeight_(minimumHeight), padding_(padding) {
    list->setItemDelegate(this);
    list->setTextElideMode(Qt::ElideRight);
}

QSize RowsFitListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QStyleOptionViewItem inner = option;
    // An invalid rect sets no width to measure against and is left alone; a very narrow one stops
    // at 0.
    if (inner.rect.isValid())
        inner.rect.setWidth(std::max(0, inner.rect.width() - 2 * padding_));
    QSize hint = QStyledItemDelegate::sizeHint(inner, index);
    // With padding 8, a text 120 wide asks for 136, but in a viewport of 100 it gets 100 and is
    // drawn in 84.
    hint.setWidth(std::min(hint.width() + 2 * padding_, list_->viewport()->width()));
    hint.setHeight(std::max(hint.height(), minimumHeight_));
    return hint;
}

void RowsFitListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem inner = option;
    inner.rect.adjust(padding_, 0, -padding_, 0);
    // Only the copy loses the focus flag; the original option still decides below whether to draw
    // the ring.
    inner.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, inner, index);
    if (!(option.state & QStyle::State_HasFocus) || !option.widget)
        return;
    // The kit's ring round the row, over the row's background: the selection's highlight, or the
    // list's own.
    const QColor under = option.palette.color(
        option.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Base);
    FocusRing::paintInside(*painter, QRectF(option.rect), Radius::small, option.widget, {under});
}

} // namespace orrindel::kit
