#include "app/main/RowMenuRequest.h"

#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>

namespace orrindel {

bool openRowMenu(QListView* list, QObject* watched, QEvent* event,
                 const std::function<QMenu*(const QModelIndex&)>& menuFor) {
    if ((watched != list && watched != list->viewport()) || event->type() != QEvent::ContextMenu)
        return false;
    auto* request = static_cast<QContextMenuEvent*>(event);
    QModelIndex row;
    QPoint at = request->globalPos();
    if (request->reason() == QContextMenuEvent::Keyboard) {
        row = list->currentIndex();
        at = list->viewport()->mapToGlobal(list->visualRect(row).center());
    } else {
        row = list->indexAt(list->viewport()->mapFromGlobal(request->globalPos()));
    }
    if (QMenu* menu = menuFor(row))
        menu->popup(at);
    return true;
}

} // namespace orrindel
