/*
 * Restores the chosen secrets from a backup snapshot and hands the outcome to the caller's
 * callback. The work goes through the backup controller when there is one, and otherwise runs
 * directly before this returns. On both paths the model notes the change and reloads before the
 * caller hears the result.
 */
#include "app/application/AppModel.h"

#include "app/backups/BackupController.h"
#include "app/backups/BackupControllerError.h"
#include "app/model/Refusal.h"
#include "app/onboarding/OnboardingModel.h"
#include "core/backup/BackupRestore.h"

#include <QPointer>

namespace orrindel {

void AppModel::restoreFromBackup(BackupSnapshot snapshot, BackupComparison comparison,
                                 std::set<std::string> selection,
                                 Done<BackupRestore::Outcome> done) {
    // Refused before anything is read or written; the caller gets the refusal as a failed result,
    // not as an alert.
    if (onboardingArea_->restoresArePaused()) {
        done(Result<BackupRestore::Outcome>::failure(
            std::make_exception_ptr(Refusal("Changes are paused", waitingForSyncMessage()))));
        return;
    }
    if (backups_) {
        backups_->restore(std::move(selection), std::move(snapshot), safe_, std::move(comparison),
                          [model = QPointer<AppModel>(this),
                           done = std::move(done)](Result<BackupRestore::Outcome> result) {
                              // The model may be gone by the time the controller answers; the
                              // caller is still told.
                              if (model) {
                                  model->noteChange();
                                  model->reload();
                              }
                              done(std::move(result));
                          });
        return;
    }
    // What restore throws is caught into the result, so the reload below runs after a failure too.
    auto result = capture<BackupRestore::Outcome>(
        [&] { return BackupRestore::restore(selection, snapshot, safe_, comparison); });
    noteChange();
    reload();
    done(std::move(result));
}

} // namespace orrindel
