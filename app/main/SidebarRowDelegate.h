#pragma once

#include "kit/RowHighlight.h"

namespace orrindel {

// Paints a sidebar row: a section header in small secondary text, or a symbol in the accent,
// the name and a count badge (left out at 0), over the row highlight.
class SidebarRowDelegate : public kit::RowHighlightDelegate {
    Q_OBJECT
  public:
    using kit::RowHighlightDelegate::RowHighlightDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace orrindel
