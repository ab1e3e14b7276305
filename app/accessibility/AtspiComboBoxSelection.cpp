/*
 * Answers selection requests for a combo box from the box's current index, since at most one item
 * is chosen. The item handed out is a row of the box's own list, found as a child of the box's
 * first accessible child.
 */
#include "app/accessibility/AtspiComboBoxSelection.h"

#include "app/accessibility/AtspiObjectReference.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>

namespace orrindel::comboBoxSelection {

namespace {

QComboBox* boxOf(QAccessibleInterface& node) {
    return node.role() == QAccessible::ComboBox ? qobject_cast<QComboBox*>(node.object()) : nullptr;
}

// The item of the box's menu at `index`, when the box has it.
QAccessibleInterface* item(QAccessibleInterface& node, int index) {
    QComboBox* box = boxOf(node);
    if (!box || index < 0 || index >= box->count())
        return nullptr;
    QAccessibleInterface* menu = node.child(0);
    // The first child counts as the menu only when it stands for the box's view; otherwise its
    // rows might not be the box's items.
    if (!menu || menu->object() != box->view())
        return nullptr;
    return menu->child(index);
}

} // namespace

bool serves(QAccessibleInterface& node) {
    return boxOf(node) != nullptr;
}

int selectedCount(QAccessibleInterface& node) {
    QComboBox* box = boxOf(node);
    return box && box->currentIndex() >= 0 ? 1 : 0;
}

// boxOf's result is used unchecked here and in isChildSelected: the request rules refuse Selection
// for a node that serves() turns down.
AtspiVerdict selectedChild(const AtspiCall& call) {
    QAccessibleInterface* chosen =
        call.intAt(0) == 0 ? item(call.node, boxOf(call.node)->currentIndex()) : nullptr;
    if (!chosen)
        return atspi::Answer{{QVariant::fromValue(AtspiObjectReference::none(call.busName))}};
    return atspi::Answer{{QVariant::fromValue(AtspiObjectReference::to(*chosen, call.busName))}};
}

AtspiVerdict isChildSelected(const AtspiCall& call) {
    const int index = call.intAt(0);
    // currentIndex() is -1 while nothing is chosen, so without the first test a request for index
    // -1 would be answered true.
    return atspi::Answer{{index >= 0 && index == boxOf(call.node)->currentIndex()}};
}

AtspiVerdict unchanged(const AtspiCall&) {
    return atspi::Answer{{false}};
}

} // namespace orrindel::comboBoxSelection
