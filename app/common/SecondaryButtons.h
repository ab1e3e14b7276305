#pragma once

class QWidget;

namespace orrindel {

// Gives every push button inside `widget` that has no role of its own the secondary look.
void styleButtonsAsSecondary(QWidget* widget);

} // namespace orrindel
