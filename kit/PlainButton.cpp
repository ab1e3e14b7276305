#include "kit/PlainButton.h"

#include "kit/FocusRing.h"
#include "kit/Tokens.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace orrindel::kit {

PlainButton::PlainButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setFlat(true);
    setAutoDefault(false);
}

void PlainButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style's own mark of the focus would stand beside the ring.
    option.state &= ~QStyle::State_HasFocus;
    painter.drawControl(QStyle::CE_PushButton, option);
    if (hasFocus())
        FocusRing::paintAround(painter, FocusRing::shapeInsideMargin(this), Radius::small, this);
}

} // namespace orrindel::kit
