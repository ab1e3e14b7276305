#pragma once

#include <functional>

class QWidget;

namespace orrindel {

// Whether the window manager has put the widget's window on the screen, framed where it stays.
// Before that, its place is only what the application asked for: a sheet centred over it then
// would come on screen where the window is not.
bool isOnScreen(const QWidget& widget);

// Runs `then` once the widget's window is on the screen: at once when it is already. A window
// that has shown framed for a short while (unframed, for a few seconds) without being exposed is
// taken as on the screen then, where the window manager has placed it: one may never expose a
// window it maps again right after it was hidden. Nothing runs when the widget goes first, nor
// while its window stays hidden; `then` does not ask again whether the window is on the screen.
void whenOnScreen(QWidget* widget, std::function<void()> then);

} // namespace orrindel
