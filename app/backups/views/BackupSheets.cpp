/*
 * Builds the backup sheets and the settings tab on the model's controller, testing for a missing
 * one before it is dereferenced. The sheets share one completion callback and take the given
 * window as their parent. Showing them is left to the caller.
 */
#include "app/backups/views/BackupSheets.h"

#include "app/application/AppModel.h"
#include "app/backups/views/BackupSettingsView.h"
#include "app/backups/views/ConfirmPasswordSheet.h"
#include "app/backups/views/TurnOnSheet.h"
#include "app/onboarding/OnboardingModel.h"

#include <QPointer>

namespace orrindel {
namespace {

// The model is held through a QPointer, so a callback that outlives it does nothing instead of
// reaching a destroyed object.
std::function<void()> refreshesSnapshot(AppModel& model) {
    return [model = QPointer<AppModel>(&model)] {
        if (model)
            model->onboardingArea().refreshOnboardingSnapshot();
    };
}

} // namespace

QDialog* makeTurnOnBackupsSheet(AppModel& model, QWidget* window) {
    if (!model.backups())
        return nullptr;
    return new TurnOnSheet(model, *model.backups(), TypedInputScope::mainWindow,
                           refreshesSnapshot(model), window);
}

QDialog* makeConfirmBackupPasswordSheet(AppModel& model, QWidget* window) {
    if (!model.backups())
        return nullptr;
    return new ConfirmPasswordSheet(model, *model.backups(), refreshesSnapshot(model), window);
}

QWidget* makeBackupsTab(AppModel& model, QWidget* parent) {
    if (!model.backups())
        return new QWidget(parent);
    return new BackupSettingsView(model, *model.backups(), parent);
}

} // namespace orrindel
