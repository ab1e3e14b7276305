#include "app/common/GrowToContent.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace orrindel {

void growToContent(QWidget* window) {
    if (!window || !window->isWindow() || !window->layout())
        return;
    // Lines shown a moment ago have only asked for a new layout so far, and a layout keeps the
    // height its wrapped texts had before: every one is worked out again.
    for (QLayout* inner : window->findChildren<QLayout*>())
        inner->invalidate();
    QLayout* layout = window->layout();
    layout->invalidate();
    layout->activate();
    const int width = window->width();
    const int needed = std::max(layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                            : layout->totalSizeHint().height(),
                                layout->totalMinimumSize().height());
    if (needed > window->height())
        window->resize(width, needed);
}

} // namespace orrindel
