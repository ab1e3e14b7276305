#pragma once

class QPainter;
class QRect;
class QWidget;

namespace orrindel {

// The main window's selection for the rows of its three lists (the sidebar, the secret list and
// Recently Deleted): the kit's rounded shape, 10 pixels in from both sides, filled with the
// accent's fill at 20 %, which follows light and dark.
namespace RowHighlight {

void paint(QPainter& painter, const QRect& row, const QWidget* view);

} // namespace RowHighlight

} // namespace orrindel
