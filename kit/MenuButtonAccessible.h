#pragma once

namespace orrindel::kit {

// What a screen reader finds in a tool button that opens a menu: a menu button whose child is
// its menu while the menu is open, so the open menu and its items are in the accessible tree
// (a popup window is no child of the application). Install before the first such button is
// asked about; installing again changes nothing.
void installMenuButtonAccessibility();

} // namespace orrindel::kit
