#pragma once

#include <functional>

class QWidget;

namespace orrindel::kit {

// Calls `act` each time `widget` is about to show, before it works out its size and is painted;
// for as long as the widget lives.
void onEveryShow(QWidget* widget, std::function<void()> act);

} // namespace orrindel::kit
