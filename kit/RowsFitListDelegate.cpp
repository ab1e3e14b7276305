#include "kit/RowsFitListDelegate.h"

#include <QAbstractItemView>

#include <algorithm>

namespace orrindel::kit {

RowsFitListDelegate::RowsFitListDelegate(QAbstractItemView* list)
    : QStyledItemDelegate(list), list_(list) {
    list->setItemDelegate(this);
    list->setTextElideMode(Qt::ElideRight);
}

QSize RowsFitListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    hint.setWidth(std::min(hint.width(), list_->viewport()->width()));
    return hint;
}

} // namespace orrindel::kit
