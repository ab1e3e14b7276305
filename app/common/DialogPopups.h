#pragma once

class QDialog;

namespace orrindel {

// Closes the dialog's completion lists as the dialog closes. While a popup is open, Qt takes no
// window's activation: a file dialog accepted by Return with its name field's completions still
// showing left them open a moment after it, and the window the focus went back to then never
// became active. Until a click, no key reached it. A screen reader's user met it every time: the
// keys reach the dialog only once the screen reader has let them go, when the list has long shown.
void closePopupsWithDialog(QDialog& dialog);

} // namespace orrindel
