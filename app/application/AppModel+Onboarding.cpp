/*
 * Answers whether the app is paused, has a sheet up, holds open work or waits for a decision, by
 * combining flags from the separate area models. The pause questions go straight to the onboarding
 * model, which gives every caller the same answer.
 */
#include "app/application/AppModel.h"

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

bool AppModel::refuseWhilePaused() {
    return onboardingArea_->refuseWhilePaused();
}

std::optional<OperationOutcome> AppModel::refusalWhilePaused() {
    return onboardingArea_->refusalWhilePaused();
}

bool AppModel::hasSheetOpen() const {
    return sheets_->hasSheetUp() || importArea_->showingImport() ||
           fileChangesArea_->hasFileReviewOpen() || exportArea_->pendingExport().has_value();
}

// Wider than hasSheetOpen: unsaved edits, an orphaned summary or typed input count even with no
// sheet up.
bool AppModel::hasOpenWork() const {
    return selection_->detailHasUnsavedChanges() || library_->orphanedSummary() ||
           !sheets_->typedInputSheets().empty() || hasSheetOpen();
}

bool AppModel::hasPendingDecision() const {
    // Overlaps with hasSheetOpen on purpose of meaning, not by call: a pending export makes both
    // true, while a pending move or navigation counts only here.
    return sheets_->showingNewProject() || deletionArea_->pendingDelete() ||
           !deletionArea_->pendingRestoreConflicts().empty() || movingArea_->pendingMove() ||
           selection_->pendingNavigation() || exportArea_->pendingExport() ||
           exportArea_->pendingExampleReplace();
}

} // namespace orrindel
