#pragma once

#include <QStyledItemDelegate>

class QPainter;

namespace orrindel::kit {

// The kit's selection for list rows: a rounded shape of the accent's wash at 20 %, 10 pixels in
// from both sides, instead of the view's own selection highlight.
namespace RowHighlight {

inline constexpr int kInset = 10;
inline constexpr qreal kRadius = 5;

// The highlight's shape inside a row.
QRectF shape(const QRect& row);
void paint(QPainter& painter, const QRect& row, const QWidget* view);
// The keyboard's place in a focused list: the kit's focus ring just inside the same shape, drawn
// whether or not the row is selected, so the row that Space and the arrow keys act on is always
// in sight.
void paintFocus(QPainter& painter, const QRect& row, const QWidget* view);
// Clears the selected state so the style draws no selection of its own.
void hideNativeSelection(QStyleOptionViewItem& option);

} // namespace RowHighlight

// A delegate that draws selected rows with the kit's highlight and never the view's own; list
// delegates can derive from it and paint their rows on top.
class RowHighlightDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace orrindel::kit
