/*
 * Works out whether the guided setup may be started again and what the row says about it, then
 * starts it on request. The model overload gathers three facts and leaves the decision to the
 * plain one, which needs no model.
 */
#include "app/shell/SetupAgain.h"

#include "app/application/AppModel.h"
#include "app/deleting/DeletionModel.h"
#include "app/onboarding/OnboardingModel.h"

namespace orrindel {

// The order picks the message: with setup showing and work open, the row speaks of setup.
SetupAgainRow setupAgainRow(bool showsOnboarding, bool hasOpenWork, bool restoreConflictWaits) {
    if (showsOnboarding)
        return {QStringLiteral("Setup is open in its own window."), false};
    if (hasOpenWork || restoreConflictWaits)
        return {QStringLiteral("Finish or close what's open in the Orrindel window first."), false};
    return {QStringLiteral("Walk through kelto, agents, secrets and backups again."), true};
}

SetupAgainRow setupAgainRow(const AppModel& model) {
    return setupAgainRow(model.showsOnboarding(), model.hasOpenWork(),
                         !model.deletionArea().pendingRestoreConflicts().empty());
}

// The restart comes before the window is opened; without an opener, setup is restarted all the
// same.
void showSetupAgain(AppModel& model, const std::function<void(const std::string& id)>& openWindow) {
    model.onboardingArea().restartOnboarding();
    if (openWindow)
        openWindow("setup");
}

} // namespace orrindel
