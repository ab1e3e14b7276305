#pragma once

class QMessageBox;

namespace orrindel::kit {

// Gives every button of an alert the kit's look and focus ring, as every other button of the
// application has: as the alert shows, a button given no role takes the destructive role when the
// alert's role for it is destructive, and the secondary role otherwise. Qt's own buttons mark the
// focus with a faint frame. Holds for every button the alert has when it shows.
void giveButtonsRoles(QMessageBox* box);

} // namespace orrindel::kit
