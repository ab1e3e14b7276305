/*
 * Paints the button through the style with the focus flag taken out of the option, then draws the
 * kit's ring on top. The order matters: the style's painting would otherwise cover the ring.
 */
#include "kit/PlainToolButton.h"

#include "kit/FocusRing.h"
#include "kit/Tokens.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace orrindel::kit {

PlainToolButton::PlainToolButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
}

void PlainToolButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.state &= ~QStyle::State_HasFocus;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    if (hasFocus())
        FocusRing::paintAround(painter, FocusRing::shapeInsideMargin(this), Radius::small, this);
}

} // namespace orrindel::kit
