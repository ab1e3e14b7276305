#pragma once

#include <vector>

class QWidget;

namespace orrindel::kit {

// Puts the Tab stops of a window's sections one section after another, in the order given: each
// section itself when it takes the focus, then the widgets inside it, in the order they already
// have among themselves; a frame that hands its focus to a control inside it goes right before
// that control. A widget inside two sections goes with the first of them; null sections are left
// out. Widgets made after the window (rebuilt rows, a new pane) join the Tab order at
// the window's end; calling this again puts them back into their section.
void orderTabStops(const std::vector<QWidget*>& sections);

} // namespace orrindel::kit
