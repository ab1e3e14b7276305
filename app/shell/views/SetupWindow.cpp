/*
 * Stacks an optional bar above a main part that takes all the remaining height of a fixed-size
 * view.
 */
#include "app/shell/views/SetupWindow.h"

#include <QVBoxLayout>

namespace orrindel {

SetupWindow::SetupWindow(AppModel&, const Part& warningBar, const Part& onboarding, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(contentWidth, contentHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (warningBar) {
        warningBar_ = warningBar(this);
        layout->addWidget(warningBar_);
    }
    // Without a part a plain widget fills the space, whereas warningBar_ stays null.
    onboarding_ = onboarding ? onboarding(this) : new QWidget(this);
    onboarding_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(onboarding_, 1);
}

} // namespace orrindel
