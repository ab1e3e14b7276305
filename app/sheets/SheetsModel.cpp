/*
 * Tracks which sheets are up. The two gated setters raise their flag first, then ask the host, and
 * lower it again on refusal, so listeners can see true followed by false.
 */
#include "app/sheets/SheetsModel.h"

#include "app/sheets/SheetsHost.h"

namespace orrindel {

SheetsModel::SheetsModel(SheetsHost& host, QObject* parent) : QObject(parent), host_(host) {}

SheetsModel::~SheetsModel() = default;

void SheetsModel::setShowingAddSecret(bool value) {
    // Taken before the assignment, so that setting true on an open sheet neither asks the gate
    // again nor resets the project chosen in it.
    const bool opening = value && !showingAddSecret_;
    assignAndNotify(*this, showingAddSecret_, value, &SheetsModel::showingAddSecretChanged);
    if (!opening)
        return;
    if (!host_.canShowAddSecretSheet()) {
        setShowingAddSecret(false);
        return;
    }
    setAddSecretProject(host_.addSecretProjectDefault());
}

void SheetsModel::setShowingNewProject(bool value) {
    const bool opening = value && !showingNewProject_;
    assignAndNotify(*this, showingNewProject_, value, &SheetsModel::showingNewProjectChanged);
    if (opening && !host_.canShowNewProjectSheet())
        setShowingNewProject(false);
}

bool SheetsModel::hasSheetUp() const {
    return showingAddSecret_ || showingNewProject_ || showingTurnOnBackups_ ||
           showingConfirmBackupPassword_ || !sheetsOverDetail_.empty();
}

} // namespace orrindel
