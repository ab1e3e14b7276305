#pragma once

class QWidget;

namespace orrindel {

// The window a dialog opened over, and the one that window opened over while it is a dialog too:
// the application's window under them all. A window that is no dialog is its own.
const QWidget* windowUnderDialogs(const QWidget* window);

} // namespace orrindel
