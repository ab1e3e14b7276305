#pragma once

#include "app/accessibility/AtspiRequest.h"

// The role of a menu that opens from a menu item (a menu bar's menu, a submenu). Qt offers it as
// a popup menu, a role a screen reader never names, so a menu opened with Alt and its letter was
// heard by its first item alone; as a menu, the screen reader names it before the item, as it
// does a desktop's other menus. Every other node's role is Qt's.
namespace orrindel::menuRoles {

// Accessible.GetRole, GetRoleName, GetLocalizedRoleName.
AtspiVerdict role(const AtspiCall& call);
AtspiVerdict roleName(const AtspiCall& call);

} // namespace orrindel::menuRoles
