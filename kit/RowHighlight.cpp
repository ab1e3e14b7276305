/*
 * Paints a list row's selection and focus ring, both on the same inset shape, in colours taken
 * from the view's accent and palette. The delegate draws the highlight first, then hands Qt a copy
 * of the option without the selected and focus flags, so the row's content lands on top. It does
 * not call paintFocus itself; that is left to code that wants the ring.
 */
#include "kit/RowHighlight.h"

#include "kit/ColorMath.h"
#include "kit/DynamicColor.h"
#include "kit/Environment.h"
#include "kit/FocusRing.h"
#include "kit/KitColor.h"
#include "kit/RoundedShape.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace orrindel::kit {

QRectF RowHighlight::shape(const QRect& row) {
    // A row 200 wide starting at 0 gives a shape from 10 to 190, at the row's full height.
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
    if (!view)
        return;
    // Over the list's background (a field's or the window's), or over a selected row's highlight
    // there: the wash at 20 %, or the accent's fill at 20 % (the secret list's).
    const QPalette& palette = view->palette();
    const Accent accent = accentOf(view);
    const QColor wash = accent.wash().resolve(view);
    const QColor fill = accent.fill().resolve(view);
    // The highlight is painted translucent, so this works out the solid colour it leaves over a
    // given background.
    const auto selected = [](const QColor& highlight, const QColor& background) {
        return colorFromHex(ColorMath::mixColor(hexRGB(highlight), hexRGB(background), 0.2));
    };
    const QColor base = palette.color(QPalette::Base);
    const QColor window = palette.color(QPalette::Window);
    // The ring is given each background it may lie on: the two plain ones, then each under the
    // wash and under the fill.
    FocusRing::paintInside(painter, shape(row), kRadius, view,
                           {base, window, selected(wash, base), selected(wash, window),
                            selected(fill, base), selected(fill, window)});
}

void RowHighlight::hideNativeSelection(QStyleOptionViewItem& option) {
    option.state &= ~QStyle::State_Selected;
}

void RowHighlightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem row = option;
    // Read the selected flag before hideNativeSelection clears it, or no highlight is drawn.
    if (row.state & QStyle::State_Selected)
        RowHighlight::paint(*painter, row.rect, row.widget);
    RowHighlight::hideNativeSelection(row);
    // Keyboard focus is shown by the highlight too.
    row.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, row, index);
}

} // namespace orrindel::kit
