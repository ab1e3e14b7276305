#pragma once

#include <QStyledItemDelegate>

namespace orrindel::kit {

// Lays a list's rows out no wider than the list, so a long text is shortened with an ellipsis
// where it would otherwise make the list scroll sideways.
class RowsFitListDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit RowsFitListDelegate(QAbstractItemView* list);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    QAbstractItemView* list_;
};

} // namespace orrindel::kit
