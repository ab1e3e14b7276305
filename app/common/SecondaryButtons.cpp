/*
 * Walks the push buttons below a widget, at every depth, and skips those whose role is already
 * set.
 */
#include "app/common/SecondaryButtons.h"

#include "kit/CorvoButtonStyle.h"

#include <QPushButton>

namespace orrindel {

void styleButtonsAsSecondary(QWidget* widget) {
    for (QPushButton* button : widget->findChildren<QPushButton*>())
        if (!kit::CorvoButtonStyle::roleOf(button))
            kit::CorvoButtonStyle::apply(button, kit::CorvoButtonStyle::Role::secondary);
}

} // namespace orrindel
