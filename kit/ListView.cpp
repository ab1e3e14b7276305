#include "kit/ListView.h"

#include "kit/ListAccessible.h"

#include <QAccessible>

namespace orrindel::kit {

ListView::ListView(QWidget* parent) : QListView(parent) {
    installListAccessibility();
}

void ListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // QListView's own adds nothing but its report of the new current row.
    QAbstractItemView::currentChanged(current, previous);
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface* row = list ? list->focusChild() : nullptr;
    if (!row)
        return;
    QAccessibleEvent event(row, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

} // namespace orrindel::kit
