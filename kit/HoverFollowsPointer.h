#pragma once

class QWidget;

namespace orrindel::kit {

// Keeps a button's hover frame true to the pointer after the menu or prompt it opened. While a
// popup holds the pointer the button is not told that the pointer left it, and when the popup
// closes its window is entered again without the button being left: the button would go on
// drawing its hover frame until the pointer next crossed it. Each time the keyboard comes back
// to the button's window, the button is left if the pointer is no longer over it.
void hoverFollowsPointer(QWidget* button);

} // namespace orrindel::kit
