/*
 * Answers role requests for a popup menu whose parent is a menu item, and passes the others on to
 * Qt's bridge. role() and roleName() share one test, so number and name agree for a node.
 */
#include "app/accessibility/AtspiMenuRoles.h"

#include <QAccessible>
#include <QAccessibleInterface>

namespace orrindel::menuRoles {

namespace {

// The bus's number for a menu (ATSPI_ROLE_MENU).
constexpr uint kMenu = 33;

bool opensFromMenuItem(QAccessibleInterface& node) {
    if (node.role() != QAccessible::PopupMenu)
        return false;
    const QAccessibleInterface* parent = node.parent();
    return parent && parent->role() == QAccessible::MenuItem;
}

} // namespace

AtspiVerdict role(const AtspiCall& call) {
    if (!opensFromMenuItem(call.node))
        return atspi::PassOn{};
    return atspi::Answer{{kMenu}};
}

AtspiVerdict roleName(const AtspiCall& call) {
    if (!opensFromMenuItem(call.node))
        return atspi::PassOn{};
    return atspi::Answer{{QStringLiteral("menu")}};
}

} // namespace orrindel::menuRoles
