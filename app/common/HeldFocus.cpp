/*
 * Turns a control off while remembering which widget in it had the focus, and gives the focus back
 * when that control comes on again.
 */
#include "app/common/HeldFocus.h"

#include "app/common/FocusReturn.h"

namespace orrindel {

namespace {

bool within(const QWidget* widget, const QWidget* control) {
    return widget == control || control->isAncestorOf(widget);
}

} // namespace

void HeldFocus::setEnabled(QWidget* control, bool enabled) {
    if (!enabled) {
        if (control->isEnabled() && holdsFocus(control)) {
            held_ = control->window()->focusWidget();
            held_->clearFocus();
        }
        control->setEnabled(false);
        return;
    }
    control->setEnabled(true);
    // Another control coming on leaves the held widget waiting; one deleted meanwhile reads as
    // null here.
    if (!held_ || !within(held_, control))
        return;
    QWidget* held = held_;
    held_ = nullptr;
    if (!held->window()->focusWidget() && held->isEnabled() && held->isVisible())
        held->setFocus(Qt::OtherFocusReason);
}

} // namespace orrindel
