#pragma once

#include <QString>

#include <functional>

class QListView;

namespace orrindel::kit {

// What a screen reader finds in a list view (QListView and its subclasses, a combo box's popup
// list among them): the list, and each row an item named by its AccessibleTextRole (else its
// text). A row shows only where the list shows it: not in a hidden window or a closed popup,
// not when scrolled out of view or clipped away by a scroll area around the list. Only the
// current row of the list that has the keyboard focus reports the focus, when it can be selected;
// the list itself reports it while it has no such current row. A menu of the list's own (a QMenu
// child of the view) is its last child while it is open. Install before the first list view is
// made; installing again changes nothing.
void installListAccessibility();

// Each row of `view` offers an action of this name beside selecting, doing `act` with the row.
void offerRowAction(QListView* view, const QString& name, std::function<void(int row)> act);

} // namespace orrindel::kit
