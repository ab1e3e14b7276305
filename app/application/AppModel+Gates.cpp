/*
 * Decides whether a new sheet, an export or a store change may start, given what is already open
 * or unsaved. The sheet checks build on one another: each adds its own exclusions to the shared
 * gate, which itself needs changes to be running and the detail view to be free. The rest handles
 * what follows a refusal: messages, discarding open work, and project creation that reports its
 * failure inline.
 */
#include "app/application/AppModel.h"

#include "app/backups/BackupControllerError.h"
#include "app/editing/EditingModel.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportModel.h"
#include "app/transfer/TransferTexts.h"

#include "app/model/ShownText.h"
#include "app/model/TextTrim.h"

namespace orrindel {

// The export and file-change flows add their open work here and to hasSheetOpen.
bool AppModel::canPresentOverDetail() const {
    return !selection_->detailHasUnsavedChanges() && !fileChangesArea_->hasFileReviewOpen() &&
           sheets_->sheetsOverDetail().empty() && !sheets_->showingTurnOnBackups() &&
           !sheets_->showingConfirmBackupPassword() && !exportArea_->pendingExport();
}

bool AppModel::sheetGateOpen() const {
    return !changesArePaused() && canPresentOverDetail();
}

bool AppModel::canShowNewProjectSheet() const {
    // The sheet's own flag is left out of its check: an open New Project sheet doesn't make this
    // false, while the Add Secret and Import sheets do. The next two checks follow the same
    // pattern.
    return sheetGateOpen() && !sheets_->showingAddSecret() && !importArea_->showingImport();
}

bool AppModel::canShowAddSecretSheet() const {
    return sheetGateOpen() && !importArea_->showingImport() && !sheets_->showingNewProject();
}

bool AppModel::canShowImportSheet() const {
    return sheetGateOpen() && !sheets_->showingAddSecret() && !sheets_->showingNewProject();
}

bool AppModel::canStartExport() const {
    return !showsOnboarding() && sheetGateOpen() && !sheets_->showingAddSecret() &&
           !importArea_->showingImport() && !sheets_->showingNewProject();
}

std::string AppModel::pausedExportMessage(const std::string& action) const {
    if (changesArePaused())
        return std::string(TransferTexts::pausedUntilArrival) + " Then " + action + ".";
    return "Finish or close what's open in Orrindel, then " + action + ".";
}

// True means the caller must stop. The pause is tested first, so its alert takes precedence over
// the one about unsaved changes.
bool AppModel::refuseStoreChanges() {
    if (refuseWhilePaused())
        return true;
    if (!selection_->detailHasUnsavedChanges())
        return false;
    showUnsavedChangesAlert();
    return true;
}

bool AppModel::hasUnsavedInput() const {
    return selection_->detailHasUnsavedChanges() || sheets_->hasTypedInput();
}

std::string AppModel::addSecretProjectDefault() const {
    return selection_->selectedProject().value_or("shared");
}

void AppModel::discardUnsavedWork() {
    // Raising the number makes each discard a distinct value, so two discards in a row can be told
    // apart even though the flags below end up the same.
    selection_->setDiscardGeneration(selection_->discardGeneration() + 1);
    selection_->setDetailHasUnsavedChanges(false);
    sheets_->setShowingAddSecret(false);
    importArea_->setShowingImport(false);
    sheets_->setShowingNewProject(false);
    sheets_->setShowingTurnOnBackups(false);
    sheets_->setShowingConfirmBackupPassword(false);
    sheets_->setTypedInputSheets({});
}

std::string AppModel::discardPromptTitle() const {
    auto summary = selection_->selectedSummary();
    return "Discard unsaved changes to " +
           (summary ? shownText(summary->name) : std::string("this secret")) + "?";
}

std::optional<std::string> AppModel::createProjectFromSheet(const std::string& name) {
    std::optional<std::string> failure = createProjectInline(name);
    if (!failure)
        sheets_->setShowingNewProject(false);
    return failure;
}

std::optional<std::string> AppModel::createProjectInline(const std::string& name) {
    const OperationOutcome outcome = editingArea_->createProject(name);
    if (outcome.done)
        return std::nullopt;
    // The view shows the alert this call raised; an older one stays where it is.
    if (outcome.alert) {
        // The message is returned for inline display, so the matching alert is taken down to avoid
        // showing it twice.
        dismissAlert(outcome.alert);
        return outcome.alert->message;
    }
    // Reached only when the failure came without an alert. A pause is the more precise reason, so
    // it is tried before the general text.
    if (changesArePaused())
        return waitingForSyncMessage();
    return trimBlanks(name) + " couldn't be created.";
}

} // namespace orrindel
