/*
 * Sets one margin on all four edges of a layout, rounding the size token to whole pixels.
 */
#include "kit/Tokens.h"

#include <QLayout>

namespace orrindel::kit {

void standardPadding(QLayout* layout) {
    const int m = px(Layout::size20);
    layout->setContentsMargins(m, m, m, m);
}

void compactPadding(QLayout* layout) {
    const int m = px(Layout::size16);
    layout->setContentsMargins(m, m, m, m);
}

} // namespace orrindel::kit
