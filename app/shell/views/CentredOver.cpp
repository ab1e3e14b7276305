/*
 * Works out where a window goes, measuring by its frame and not its contents. Both functions build
 * the wanted frame, let it be pulled inside the screen's available area, and have positionFor turn
 * it into a position; moving is left to the caller.
 */
#include "app/shell/views/CentredOver.h"

#include "app/common/WindowFrame.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace orrindel {

namespace {

QRect within(const QRect& frame, const QScreen* screen) {
    return screen ? keptWithin(frame, screen->availableGeometry()) : frame;
}

} // namespace

QPoint centredOver(const QWidget& placed, const QWidget& over) {
    QRect frame = frameOf(placed);
    frame.moveCenter(frameOf(over).center());
    return positionFor(placed, within(frame, over.screen()));
}

QPoint grownAboutItsCentre(const QWidget& window, const QSize& before) {
    const QSize grown = window.size() - before;
    QRect frame = frameOf(window);
    // Growing 40 pixels taller moves the frame up 20; shrinking gives a negative half and moves it
    // down.
    frame.translate(-grown.width() / 2, -grown.height() / 2);
    return positionFor(window, within(frame, window.screen()));
}

} // namespace orrindel
