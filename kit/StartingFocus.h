#pragma once

class QWidget;

namespace orrindel::kit {

// Gives `target` the keyboard focus each time its window comes on screen: it is the window's
// first focus, and the focus is given again on the next turn of the event loop after showing,
// when the window can take it. With `enabled` false the focus stays where Qt puts it.
void startingFocus(QWidget* target, bool enabled = true);

} // namespace orrindel::kit
