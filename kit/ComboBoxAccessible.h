#pragma once

namespace orrindel::kit {

// What a screen reader finds in the kit's combo box (ElidedComboBox and what derives from it): a
// combo box named by its accessible name, whose value is its chosen text, whole; its popup list is
// its child. (Qt names a combo box after its chosen text on this desktop, so a screen reader heard
// only the value, twice.) Unnamed, it is named by its chosen text as before.
//
// The value is offered as the box's text too: Qt 6.4's bridge passes neither a combo box's value
// nor a selection on this desktop, and a screen reader reads a combo box's value from a selected
// item of a child menu, else from the box's text (as Orca does). The text can't be edited, and
// asking about any offset answers at once.
//
// Install before the first such box is asked about; installing again changes nothing.
void installComboBoxAccessibility();

} // namespace orrindel::kit
