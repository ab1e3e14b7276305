/*
 * Builds the key-change question; the lock keeps the model alive while both of its flags are read.
 */
#include "app/backups/ChangeRecorder.h"

namespace orrindel {

std::function<bool()> refusesKeyChangesOf(std::weak_ptr<const ChangePause> model) {
    return [model = std::move(model)] {
        const auto current = model.lock();
        return !current || current->awaitingSync() || current->setupChoicePending();
    };
}

} // namespace orrindel
