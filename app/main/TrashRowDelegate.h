#pragma once

#include "kit/RowHighlight.h"

namespace orrindel {

// Paints one Recently Deleted row: its title, and under it the date line in the caption font.
class TrashRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace orrindel
