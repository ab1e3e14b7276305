/*
 * Turns changes of application focus and of the keyring into store reads and polling updates, with
 * readStoreAgain choosing between a reload and a check for arrivals.
 */
#include "app/shell/Activation.h"

#include "app/application/AppModel.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"

namespace orrindel {

namespace {

void readStoreAgain(AppModel& model) {
    OnboardingModel& setup = model.onboardingArea();
    if (setup.awaitingSync())
        setup.checkForArrivals();
    else
        model.reload();
}

} // namespace

void applicationBecameActive(AppModel& model) {
    OnboardingModel& setup = model.onboardingArea();
    setup.setAppActive(true);
    readStoreAgain(model);
    setup.updateArrivalPolling();
    // The command and the agents' files may have changed while the application was away.
    setup.refreshOnboardingSnapshot();
}

void keyringMayHaveChanged(AppModel& model) {
    // After a load that did not fail, keyring events are ignored here, so they cause no extra
    // reads.
    if (model.library().lastLoadResult() == LoadResult::failed)
        readStoreAgain(model);
}

void applicationResignedActive(AppModel& model) {
    OnboardingModel& setup = model.onboardingArea();
    setup.setAppActive(false);
    setup.updateArrivalPolling();
}

} // namespace orrindel
