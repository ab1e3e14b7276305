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

void AppModelShell::handleExportLink(const std::string& link) {
    if (model_)
        model_->handleExportLink(link);
}

} // namespace orrindel
