#include "app/shell/SetupAgain.h"

#include "app/model/AppModel.h"

namespace orrindel {

namespace {

// A restore conflict waiting for an answer blocks setup too, once restores can clash.
bool restoreConflictWaits(const AppModel&) {
    return false;
}

} // namespace

SetupAgainRow setupAgainRow(bool showsOnboarding, bool hasOpenWork, bool restoreConflictWaits) {
    if (showsOnboarding)
        return {QStringLiteral("Setup is open in its own window."), false};
    if (hasOpenWork || restoreConflictWaits)
        return {QStringLiteral("Finish or close what's open in the Orrindel window first."), false};
    return {QStringLiteral("Walk through kelto, agents, secrets and backups again."), true};
}

SetupAgainRow setupAgainRow(const AppModel& model) {
    return setupAgainRow(model.showsOnboarding(), model.hasOpenWork(), restoreConflictWaits(model));
}

void showSetupAgain(AppModel& model, const std::function<void(const std::string& id)>& openWindow) {
    model.restartOnboarding();
    if (openWindow)
        openWindow("setup");
}

} // namespace orrindel
