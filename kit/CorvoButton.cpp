/*
 * Widens the style's size hint where a long label would lack padding.
 */
#include "kit/CorvoButton.h"

#include "kit/Tokens.h"

#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace orrindel::kit {

namespace {

// The gap QPushButton leaves between its icon and its text.
constexpr int kIconSpacing = 4;

} // namespace

int CorvoButton::labelInset(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    return button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button) +
           px(Space::m);
}

QSize CorvoButton::sizeHint() const {
    QSize hint = QPushButton::sizeHint();
    // Measured without the mnemonic's ampersand, as it is drawn.
    int label = fontMetrics().size(Qt::TextShowMnemonic, text()).width();
    if (!icon().isNull())
        label += iconSize().width() + kIconSpacing;
    // With an inset of 13, a 100-pixel label needs at least 126; a wider style hint wins.
    hint.setWidth(std::max(hint.width(), label + 2 * labelInset(*this)));
    return hint;
}

} // namespace orrindel::kit
