#pragma once

class QDialog;
class QWidget;

namespace orrindel {

// Whether the keyboard is on `widget` or inside it, in its own window; also while another window
// (a dialog over it) is in front.
bool holdsFocus(const QWidget* widget);

// Gives the keyboard back to `had` once `dialog` is gone, when it can take it then. The opener
// passes what had the focus before the dialog was asked for: a control that the dialog turns off
// while it is up (the pane's Edit under a sheet, New Project while its sheet is up) passes the
// focus on meanwhile, often far away.
void returnFocusAfter(QDialog* dialog, QWidget* had);

} // namespace orrindel
