#include "app/shell/Activation.h"

#include "app/application/AppModel.h"

namespace orrindel {

void applicationBecameActive(AppModel& model) {
    model.setAppActive(true);
    if (model.awaitingSync())
        model.checkForArrivals();
    else
        model.reload();
    model.updateArrivalPolling();
}

void applicationResignedActive(AppModel& model) {
    model.setAppActive(false);
    model.updateArrivalPolling();
}

} // namespace orrindel
