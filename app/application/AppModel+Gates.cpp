#include "app/application/AppModel.h"

#include "app/filechanges/FileChangesModel.h"
#include "app/selection/SelectionModel.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportModel.h"
#include "app/transfer/TransferTexts.h"

#include "app/model/TextTrim.h"

namespace orrindel {

// The export and file-change flows add their open work to these two tests.
bool AppModel::hasFileReviewOpen() const {
    return fileChangesArea_->hasFileReviewOpen();
}

bool AppModel::canPresentOverDetail() const {
    return !selection_->detailHasUnsavedChanges() && !hasFileReviewOpen() &&
           sheetsOverDetail_.empty() && !showingTurnOnBackups_ && !showingConfirmBackupPassword_ &&
           !exportArea_->pendingExport();
}

bool AppModel::sheetGateOpen() const {
    return !changesArePaused() && canPresentOverDetail();
}

bool AppModel::canShowNewProjectSheet() const {
    return sheetGateOpen() && !showingAddSecret_ && !importArea_->showingImport();
}

bool AppModel::canShowAddSecretSheet() const {
    return sheetGateOpen() && !importArea_->showingImport() && !showingNewProject_;
}

bool AppModel::canShowImportSheet() const {
    return sheetGateOpen() && !showingAddSecret_ && !showingNewProject_;
}

bool AppModel::canStartExport() const {
    return !showsOnboarding() && sheetGateOpen() && !showingAddSecret_ &&
           !importArea_->showingImport() && !showingNewProject_;
}

std::string AppModel::pausedExportMessage(const std::string& action) const {
    if (changesArePaused())
        return std::string(TransferTexts::pausedUntilArrival) + " Then " + action + ".";
    return "Finish or close what's open in Orrindel, then " + action + ".";
}

bool AppModel::refuseStoreChanges() {
    if (refuseWhilePaused())
        return true;
    if (!selection_->detailHasUnsavedChanges())
        return false;
    showUnsavedChangesAlert();
    return true;
}

bool AppModel::hasUnsavedInput() const {
    return selection_->detailHasUnsavedChanges() || !typedInputSheets_.empty() ||
           !settingsTypedInputSheets_.empty();
}

void AppModel::setShowingAddSecret(bool value) {
    const bool opening = value && !showingAddSecret_;
    assign(Field::showingAddSecret, showingAddSecret_, value);
    if (!opening)
        return;
    if (!canShowAddSecretSheet()) {
        setShowingAddSecret(false);
        return;
    }
    setAddSecretProject(selection_->selectedProject().value_or("shared"));
}

void AppModel::setShowingNewProject(bool value) {
    const bool opening = value && !showingNewProject_;
    assign(Field::showingNewProject, showingNewProject_, value);
    if (opening && !canShowNewProjectSheet())
        setShowingNewProject(false);
}

void AppModel::discardUnsavedWork() {
    selection_->setDiscardGeneration(selection_->discardGeneration() + 1);
    selection_->setDetailHasUnsavedChanges(false);
    setShowingAddSecret(false);
    importArea_->setShowingImport(false);
    setShowingNewProject(false);
    setShowingTurnOnBackups(false);
    setShowingConfirmBackupPassword(false);
    setTypedInputSheets({});
}

std::string AppModel::discardPromptTitle() const {
    auto summary = selection_->selectedSummary();
    return "Discard unsaved changes to " + (summary ? summary->name : std::string("this secret")) +
           "?";
}

void AppModel::requestNewProject() {
    setShowingNewProject(true);
}

std::optional<std::string> AppModel::createProjectFromSheet(const std::string& name) {
    // Only an alert this call raised belongs in the sheet; an older one stays where it is.
    const std::optional<QUuid> before = alert_ ? std::optional<QUuid>(alert_->id) : std::nullopt;
    if (createProject(name)) {
        setShowingNewProject(false);
        return std::nullopt;
    }
    if (alert_ && alert_->id != before) {
        std::string message = alert_->message;
        setAlert(std::nullopt);
        return message;
    }
    if (changesArePaused())
        return waitingForSyncMessage();
    return trimBlanks(name) + " couldn't be created.";
}

} // namespace orrindel
