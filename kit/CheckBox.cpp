/*
 * Asks for the ring's width on all four sides beyond the style's size, has the style draw the box
 * and label inside that margin, and then paints the ring itself while the box has focus.
 */
#include "kit/CheckBox.h"

#include "kit/FocusRing.h"
#include "kit/Tokens.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace orrindel::kit {

namespace {

constexpr int kMargin = static_cast<int>(FocusRing::kWidth);

} // namespace

CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

QSize CheckBox::sizeHint() const {
    return QCheckBox::sizeHint() + QSize(2 * kMargin, 2 * kMargin);
}

QSize CheckBox::minimumSizeHint() const {
    return QCheckBox::minimumSizeHint() + QSize(2 * kMargin, 2 * kMargin);
}

void CheckBox::initDrawnOption(QStyleOptionButton* option) const {
    initStyleOption(option);
    // Set after initStyleOption, which fills in the whole widget's rectangle.
    option->rect = FocusRing::shapeInsideMargin(this).toRect();
}

void CheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initDrawnOption(&option);
    // Without this the style could draw its own focus mark too.
    option.state &= ~QStyle::State_HasFocus;
    painter.drawControl(QStyle::CE_CheckBox, option);
    if (hasFocus())
        FocusRing::paintAround(painter, QRectF(option.rect), Radius::small, this);
}

} // namespace orrindel::kit
