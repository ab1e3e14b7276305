#include "app/application/LibraryLink.h"

#include "app/application/AppModel.h"
#include "app/deleting/DeletionModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"

namespace orrindel {

std::optional<SecretSummary> LibraryLink::unsavedEdit() const {
    return app_.selection().unsavedEdit();
}

void LibraryLink::keepSelectionValid(const std::optional<SecretSummary>& editing) {
    app_.selection().keepValidAfterLoad(editing);
}

const std::optional<AppAlert>& LibraryLink::alert() const {
    return app_.alert();
}

void LibraryLink::setAlert(std::optional<AppAlert> value) {
    app_.setAlert(std::move(value));
}

void LibraryLink::showError(std::exception_ptr error) {
    app_.showError(std::move(error));
}

void LibraryLink::trashEntriesInPlaceFound(std::set<std::string> ids) {
    app_.deletionArea().setTrashEntriesInPlace(std::move(ids));
}

void LibraryLink::trashEntriesAssigned() {
    app_.deletionArea().rebuildTrashRows();
}

void LibraryLink::loadFinished(LoadResult outcome) {
    const bool failed = outcome == LoadResult::failed;
    const bool readableAgain = lastFailed_ && !failed;
    lastFailed_ = failed;
    app_.onboardingArea().decideOnboarding(failed);
    // The backup controller read its key from the same store at the start, and that read failed
    // as the store did (a keyring still locked): the key is read again, or the windows go on
    // telling of a key that was never read.
    if (BackupController* backups = app_.backups(); readableAgain && backups)
        backups->refreshKeyItem();
}

} // namespace orrindel
