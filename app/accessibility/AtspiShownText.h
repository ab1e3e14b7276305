#pragma once

#include "app/accessibility/AtspiTextBoundaries.h"

class QAccessibleInterface;

namespace orrindel {

// The characters of a text node that may show on the screen now, as a span of its offsets: for
// Qt's text fields and editors, the lines (a single-line field: the stretch, a character more at
// either end) in the part of the widget its window, its scroll areas and its own scrolling leave in
// view; nothing for a widget that isn't showing. For any other node, its whole text. Finding
// them asks the widget's layout a few times, however long the text.
TextSpan shownCharacters(QAccessibleInterface& node);

} // namespace orrindel
