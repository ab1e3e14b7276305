#pragma once

#include <functional>

class QMessageBox;
class QWidget;

namespace orrindel {

// The question before setup pauses this computer's changes until its secrets arrive from
// another: a window-modal alert with the information icon, as the window's other alerts have,
// "Pause Changes" (the default, which runs `pause`) and "Cancel" (Escape). It goes once closed.
QMessageBox* pauseChangesConfirmation(QWidget* parent, std::function<void()> pause);

} // namespace orrindel
