#include "app/shell/AppModelShell.h"

#include "app/model/AppModel.h"

namespace orrindel {

AppModelShell::AppModelShell(AppModel& model) : model_(&model) {}

bool AppModelShell::showsOnboarding() const {
    return model_ && model_->showsOnboarding();
}

bool AppModelShell::hasUnsavedInput() const {
    return model_ && model_->hasUnsavedInput();
}

void AppModelShell::handleImportLink(const std::string& link) {
    if (model_)
        model_->handleImportLink(link);
}

// The export preview comes with its sheet; until then a link is taken and the window it belongs
// to is brought forward.
void AppModelShell::handleExportLink(const std::string&) {}

} // namespace orrindel
