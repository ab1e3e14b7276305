#include "app/application/AppModel.h"

#include "app/backups/BackupController.h"
#include "app/backups/BackupControllerError.h"
#include "app/backups/BackupFolders.h"
#include "app/deleting/DeletionModel.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/loading/LibraryModel.h"
#include "app/moving/MovingModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportModel.h"

namespace orrindel {

bool AppModel::showsOnboarding() const {
    return onboardingArea_->showsOnboarding();
}

bool AppModel::changesArePaused() const {
    return onboardingArea_->changesArePaused();
}

bool AppModel::restoresArePaused() const {
    return onboardingArea_->restoresArePaused();
}

bool AppModel::refuseWhilePaused() {
    return onboardingArea_->refuseWhilePaused();
}

bool AppModel::hasSheetOpen() const {
    return sheets_->hasSheetUp() || importArea_->showingImport() || hasFileReviewOpen() ||
           exportArea_->pendingExport().has_value();
}

bool AppModel::hasOpenWork() const {
    return selection_->detailHasUnsavedChanges() || library_->orphanedSummary() ||
           !sheets_->typedInputSheets().empty() || hasSheetOpen();
}

bool AppModel::hasPendingDecision() const {
    return sheets_->showingNewProject() || deletionArea_->pendingDelete() ||
           !deletionArea_->pendingRestoreConflicts().empty() || movingArea_->pendingMove() ||
           selection_->pendingNavigation() || exportArea_->pendingExport() ||
           exportArea_->pendingExampleReplace();
}

void AppModel::reloadStore() {
    reload();
}

void AppModel::selectProject(const std::string& name) {
    selection_->setSelectedProject(name);
}

void AppModel::clearSecretSelection() {
    selection_->setSelectedSecretIDs({});
}

bool AppModel::createSetupProject(const std::string& name) {
    return createProject(name);
}

std::string AppModel::waitingForSyncMessage() const {
    return BackupControllerError::of(BackupControllerError::Case::waitingForSync).what();
}

void AppModel::openAddSecretSheet() {
    sheets_->setShowingAddSecret(true);
}

void AppModel::openImportSheet() {
    importArea_->setShowingImport(true);
}

void AppModel::openTurnOnBackupsSheet() {
    sheets_->setShowingTurnOnBackups(true);
}

void AppModel::openBackupPasswordSheet() {
    sheets_->setShowingConfirmBackupPassword(true);
}

void AppModel::installKelto(std::optional<std::string> loginShell) {
    fileChangesArea_->installCommand(std::nullopt, std::move(loginShell));
}

void AppModel::addAgentInstructionsFromSetup() {
    fileChangesArea_->addAgentInstructions();
}

void AppModel::copySetupPromptFromSetup() {
    if (fileChangesArea_->copySetupPrompt())
        onboardingArea_->setOnboardingSetupPromptCopied(true);
}

std::optional<BackupStatus> AppModel::backupStatus() const {
    if (!backups_)
        return std::nullopt;
    return BackupStatus{
        .isOn = backups_->isOn(),
        .problem = backups_->warning(),
        .keyState = backups_->keyState(),
        .folderProblem = cloudDriveOffMessage(backups_->folder(), backups_->cloudDrive()),
    };
}

std::optional<bool> AppModel::arrivedBackupKey() const {
    if (!backups_ || !backups_->keyKnown())
        return std::nullopt;
    return backups_->isOn();
}

void AppModel::applyBackupKeyItem() {
    if (!backups_)
        return;
    std::optional<RawItem> item;
    try {
        SecretStore& store = *backups_->store();
        item = store.rawItem(store.backupKeyService(), "current");
    } catch (...) {
        // The next cycle or check reads it again.
        return;
    }
    backups_->applyKeyItem(item);
}

} // namespace orrindel
