/*
 * Connects one callback to the changed signals of the application model and seven of its parts.
 * The signals are not merged, so an action that changes several parts runs the callback once for
 * each, and it has to bear being repeated.
 */
#include "app/common/FollowModel.h"

#include "app/application/AppModel.h"
#include "app/deleting/DeletionModel.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportModel.h"

namespace orrindel {

// Each connection holds its own copy of follow and ends when receiver is destroyed. A second call
// for the same receiver adds a second set, and follow then runs twice for each change.
void followModel(AppModel& model, QObject* receiver, const std::function<void()>& follow) {
    QObject::connect(&model, &AppModel::changed, receiver, follow);
    QObject::connect(&model.sheets(), &SheetsModel::changed, receiver, follow);
    QObject::connect(&model.selection(), &SelectionModel::changed, receiver, follow);
    QObject::connect(&model.library(), &LibraryModel::changed, receiver, follow);
    QObject::connect(&model.exportArea(), &ExportModel::changed, receiver, follow);
    QObject::connect(&model.deletionArea(), &DeletionModel::changed, receiver, follow);
    QObject::connect(&model.importArea(), &ImportModel::changed, receiver, follow);
    QObject::connect(&model.onboardingArea(), &OnboardingModel::changed, receiver, follow);
}

} // namespace orrindel
