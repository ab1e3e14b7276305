#include "kit/RowsFitListDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace orrindel::kit {

RowsFitListDelegate::RowsFitListDelegate(QAbstractItemView* list, int minimumHeight, int padding)
    : QStyledItemDelegate(list), list_(list), minimumHeight_(minimumHeight), padding_(padding) {
    list->setItemDelegate(this);
    list->setTextElideMode(Qt::ElideRight);
}

QSize RowsFitListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QStyleOptionViewItem inner = option;
    if (inner.rect.isValid())
        inner.rect.setWidth(std::max(0, inner.rect.width() - 2 * padding_));
    QSize hint = QStyledItemDelegate::sizeHint(inner, index);
    hint.setWidth(std::min(hint.width() + 2 * padding_, list_->viewport()->width()));
    hint.setHeight(std::max(hint.height(), minimumHeight_));
    return hint;
}

void RowsFitListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem inner = option;
    inner.rect.adjust(padding_, 0, -padding_, 0);
    inner.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, inner, index);
    if (!(option.state & QStyle::State_HasFocus))
        return;
    QStyleOptionFocusRect frame;
    frame.QStyleOption::operator=(option);
    frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    frame.backgroundColor = option.palette.color(
        option.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, option.widget);
}

} // namespace orrindel::kit
