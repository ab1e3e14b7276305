#pragma once

namespace orrindel::kit {

// What a screen reader finds in the kit's combo box (ElidedComboBox and what derives from it): a
// combo box named by its accessible name, whose value is its chosen text, whole; its popup list is
// its child. (Qt names a combo box after its chosen text on this desktop, so a screen reader heard
// only the value, twice.) Unnamed, it is named by its chosen text as before. Install before the
// first such box is asked about; installing again changes nothing.
void installComboBoxAccessibility();

} // namespace orrindel::kit
