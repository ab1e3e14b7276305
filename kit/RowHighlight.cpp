#include "kit/RowHighlight.h"

#include "kit/Environment.h"
#include "kit/KitColor.h"
#include "kit/RoundedShape.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace orrindel::kit {

QRectF RowHighlight::shape(const QRect& row) {
    return QRectF(row).adjusted(kInset, 0, -kInset, 0);
}

void RowHighlight::paint(QPainter& painter, const QRect& row, const QWidget* view) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    RoundedShape::fill(painter, shape(row), kRadius,
                       withOpacity(accentOf(view).wash().resolve(view), 0.2));
    painter.restore();
}

void RowHighlight::paintFocus(QPainter& painter, const QRect& row, const QWidget* view) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = (view ? view->palette() : QPalette()).color(QPalette::Highlight);
    ring.setAlphaF(0.8f);
    RoundedShape::strokeInside(painter, shape(row), kRadius, ring, 2);
    painter.restore();
}

void RowHighlight::hideNativeSelection(QStyleOptionViewItem& option) {
    option.state &= ~QStyle::State_Selected;
}

void RowHighlightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem row = option;
    if (row.state & QStyle::State_Selected)
        RowHighlight::paint(*painter, row.rect, row.widget);
    RowHighlight::hideNativeSelection(row);
    // Keyboard focus is shown by the highlight too.
    row.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, row, index);
}

} // namespace orrindel::kit
