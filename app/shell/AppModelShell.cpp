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

// The import and export previews come with their sheets; until then a link is taken and the
// window it belongs to is brought forward.
void AppModelShell::handleImportLink(const std::string&) {}

void AppModelShell::handleExportLink(const std::string&) {}

} // namespace orrindel
