#pragma once

#include "app/accessibility/AtspiRequest.h"

// The Selection interface of a combo box, which Qt 6.4's bridge serves for nothing. A screen
// reader hears a combo box's choice made with its menu closed (Down or Up on it) by the box's
// selection-changed, which Qt sends, and then reads the one selected child: the chosen item, as
// GTK's combo boxes give it. The items are the rows of the box's menu, its first child, and an
// item's index is its row. A choice is made with the box or its menu, where the application
// hears of it: through this interface nothing is chosen, and the answer says so (false).
namespace orrindel::comboBoxSelection {

// Whether `node` is a combo box whose selection is answered here.
bool serves(QAccessibleInterface& node);

// NSelectedChildren: 1 while an item is chosen, else 0.
int selectedCount(QAccessibleInterface& node);

// GetSelectedChild: the chosen item for 0; no object for any other number, or with none chosen.
AtspiVerdict selectedChild(const AtspiCall& call);
// IsChildSelected: whether the item at that index is the chosen one.
AtspiVerdict isChildSelected(const AtspiCall& call);
// SelectChild, DeselectChild, DeselectSelectedChild, SelectAll, ClearSelection: false.
AtspiVerdict unchanged(const AtspiCall& call);

} // namespace orrindel::comboBoxSelection
