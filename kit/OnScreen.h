#pragma once

#include <QRect>

class QWidget;

namespace orrindel::kit {

// The part of the widget (in its own coordinates) that its window shows: empty while the widget
// is hidden, and empty when it lies wholly outside what the widgets around it show, such as a
// scroll area's content scrolled out of view. Whether a screen reader may call a thing showing
// follows this.
QRect shownPart(const QWidget* widget);

} // namespace orrindel::kit
