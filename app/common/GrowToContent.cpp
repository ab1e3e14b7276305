#include "app/common/GrowToContent.h"

#include "app/common/WindowFrame.h"

#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace orrindel {

namespace {

bool sizable(const QWidget* window) {
    return window && window->isWindow() && window->layout();
}

// The height the window's content needs at the window's width.
int neededHeight(QWidget* window) {
    window->ensurePolished();
    // Lines shown a moment ago have only asked for a new layout so far, and a layout keeps the
    // height its wrapped texts had before: every one is worked out again. So is each widget's
    // height in the layout around it, which its own layout would only pass up in posted events: a
    // text that grew inside a box inside a row would still count the lines it had.
    for (QWidget* inner : window->findChildren<QWidget*>())
        inner->updateGeometry();
    for (QLayout* inner : window->findChildren<QLayout*>())
        inner->invalidate();
    QLayout* layout = window->layout();
    layout->invalidate();
    layout->activate();
    const int width = window->width();
    return std::max(layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                : layout->totalSizeHint().height(),
                    layout->totalMinimumSize().height());
}

} // namespace

int contentHeight(QWidget* window) {
    return sizable(window) ? neededHeight(window) : 0;
}

int roomOnScreen(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return QWIDGETSIZE_MAX;
    const QMargins frame = frameMargins(*window);
    return screen->availableGeometry().height() - frame.top() - frame.bottom();
}

void growToContent(QWidget* window) {
    if (!sizable(window))
        return;
    if (const int needed = neededHeight(window); needed > window->height())
        window->resize(window->width(), needed);
}

void fitToContent(QWidget* window) {
    if (!sizable(window))
        return;
    if (const int needed = neededHeight(window); needed != window->height())
        window->resize(window->width(), needed);
}

} // namespace orrindel
