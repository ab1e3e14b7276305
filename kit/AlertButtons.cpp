/*
 * Styles an alert's buttons each time it shows, which covers buttons added after
 * giveButtonsRoles() was called.
 */
#include "kit/AlertButtons.h"

#include "kit/CorvoButtonStyle.h"
#include "kit/OnShow.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace orrindel::kit {
namespace {

using Role = CorvoButtonStyle::Role;

void giveRolesNow(QMessageBox* box) {
    for (QAbstractButton* button : box->buttons()) {
        // A role given beforehand stays, so a caller can choose another look for one button before
        // the alert shows.
        if (CorvoButtonStyle::roleOf(button))
            continue;
        CorvoButtonStyle::apply(button, box->buttonRole(button) == QMessageBox::DestructiveRole
                                            ? Role::destructive
                                            : Role::secondary);
    }
}

} // namespace

void giveButtonsRoles(QMessageBox* box) {
    onEveryShow(box, [box] { giveRolesNow(box); });
}

} // namespace orrindel::kit
