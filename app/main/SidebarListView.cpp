#include "app/main/SidebarListView.h"

namespace orrindel {

namespace {

bool choosable(const QModelIndex& index) {
    return index.isValid() && (index.flags() & Qt::ItemIsSelectable);
}

} // namespace

QModelIndex SidebarListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex target = kit::ListView::moveCursor(action, modifiers);
    if (!target.isValid() || choosable(target))
        return target;
    // A heading: on to the next row that can be chosen, the way the key went (Home goes down
    // from the top, End up from the bottom); none that way leaves the current row.
    const bool backwards = action == MoveUp || action == MovePageUp || action == MoveLeft ||
                           action == MovePrevious || action == MoveEnd;
    const int step = backwards ? -1 : 1;
    for (int row = target.row() + step; row >= 0 && row < model()->rowCount(); row += step) {
        const QModelIndex index = model()->index(row, target.column(), target.parent());
        if (choosable(index))
            return index;
    }
    return currentIndex();
}

} // namespace orrindel
