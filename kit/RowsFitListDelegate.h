#pragma once

#include <QStyledItemDelegate>

namespace orrindel::kit {

// Lays a list's rows out no wider than the list, so a long text is shortened with an ellipsis
// where it would otherwise make the list scroll sideways. Each row is at least `minimumHeight`
// high and keeps `padding` clear on either side of its text; the kit's focus ring goes round the
// whole row, clear of the text.
class RowsFitListDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit RowsFitListDelegate(QAbstractItemView* list, int minimumHeight = 0, int padding = 0);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    QAbstractItemView* list_;
    int minimumHeight_;
    int padding_;
};

} // namespace orrindel::kit
