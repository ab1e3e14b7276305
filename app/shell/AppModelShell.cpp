/*
 * Forwards the delegate's questions and links to the application model, and turns the model's
 * optional alert into a hand-off answer. No alert means the link was taken; an alert means it was
 * refused, with its text as the reason. A model that has gone gives false or an answer of none.
 */
#include "app/shell/AppModelShell.h"

#include "app/application/AppModel.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportModel.h"

namespace orrindel {

namespace {

// The alert's title and message as one sentence for the tool to print.
HandOffAnswer answerFor(const std::optional<AppAlert>& refusal) {
    if (!refusal)
        return HandOffAnswer::taken();
    if (refusal->title.empty())
        return HandOffAnswer::refused(refusal->message);
    if (refusal->message.empty())
        return HandOffAnswer::refused(refusal->title);
    // The title is not empty here, so back() is valid. "Locked" and "Try again." join as "Locked.
    // Try again.", while a title ending in "?" gets only a space.
    const char last = refusal->title.back();
    const bool ended = last == '.' || last == '?' || last == '!';
    return HandOffAnswer::refused(refusal->title + (ended ? " " : ". ") + refusal->message);
}

} // namespace

AppModelShell::AppModelShell(AppModel& model) : model_(&model) {}

bool AppModelShell::showsOnboarding() const {
    return model_ && model_->showsOnboarding();
}

bool AppModelShell::hasUnsavedInput() const {
    return model_ && model_->hasUnsavedInput();
}

HandOffAnswer AppModelShell::handleImportLink(const std::string& link) {
    if (!model_)
        return HandOffAnswer::none();
    return answerFor(model_->importArea().handleImportLink(link));
}

HandOffAnswer AppModelShell::handleExportLink(const std::string& link) {
    if (!model_)
        return HandOffAnswer::none();
    return answerFor(model_->exportArea().handleExportLink(link));
}

} // namespace orrindel
