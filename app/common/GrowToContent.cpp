#include "app/common/GrowToContent.h"

#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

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
    const QWindow* handle = window->windowHandle();
    const QMargins margins = handle ? handle->frameMargins() : QMargins();
    const int frame = std::max(margins.top() + margins.bottom(),
                               window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    return screen->availableGeometry().height() - frame;
}

void keepFrameOnScreen(QWidget* window) {
    const QWindow* handle = window->windowHandle();
    const QScreen* screen = window->screen();
    if (!window->isWindow() || !window->isVisible() || !handle || !screen)
        return;
    // As the window manager has it: what Qt read of the frame may be from before there was one.
    const QMargins margins = handle->frameMargins();
    if (margins.isNull())
        return;
    const QRect frame = window->geometry().marginsAdded(margins);
    const QRect room = screen->availableGeometry();
    QPoint by;
    by.setX(std::max(room.left() - frame.left(), std::min(0, room.right() - frame.right())));
    by.setY(std::max(room.top() - frame.top(), std::min(0, room.bottom() - frame.bottom())));
    if (!by.isNull())
        window->move(window->pos() + by);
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
