#pragma once

class QDialog;
class QWidget;

namespace orrindel {

// Whether the keyboard is on `widget` or inside it, in its own window; also while another window
// (a dialog over it) is in front.
bool holdsFocus(const QWidget* widget);

// Gives the keyboard back to the widget that had it in `window` when `dialog` opened, once the
// dialog is gone. A control that the dialog turned off while it was up (the pane's Edit under a
// sheet, New Project while its sheet is up) has passed the focus on meanwhile, often far away.
void returnFocusAfter(QDialog* dialog, QWidget* window);

} // namespace orrindel
