#include "app/shell/Activation.h"

#include "app/application/AppModel.h"
#include "app/onboarding/OnboardingModel.h"

namespace orrindel {

void applicationBecameActive(AppModel& model) {
    OnboardingModel& setup = model.onboardingArea();
    setup.setAppActive(true);
    if (setup.awaitingSync())
        setup.checkForArrivals();
    else
        model.reload();
    setup.updateArrivalPolling();
    // The command and the agents' files may have changed while the application was away.
    setup.refreshOnboardingSnapshot();
}

void applicationResignedActive(AppModel& model) {
    OnboardingModel& setup = model.onboardingArea();
    setup.setAppActive(false);
    setup.updateArrivalPolling();
}

} // namespace orrindel
