/*
 * Runs the launch steps as a chain, in which each step's callback starts the next one.
 */
#include "app/shell/LaunchWork.h"

#include <memory>
#include <utility>

namespace orrindel {

LaunchWork::Step LaunchWork::now(std::function<void()> work) {
    return [work = std::move(work)](Next next) {
        work();
        next();
    };
}

// The array's order is the run order, so moving an entry changes the launch sequence.
LaunchWork::LaunchWork(Steps s)
    : order_{std::move(s.refreshOnboardingSnapshot),
             std::move(s.reload),
             std::move(s.wireDelegate),
             std::move(s.runLaunchChecks),
             std::move(s.noteWhetherActive),
             std::move(s.updateArrivalPolling),
             std::move(s.startBackups),
             std::move(s.observeActivation),
             std::move(s.openWindow),
             std::move(s.drainPendingLinks)} {}

void LaunchWork::run(bool& claimed) {
    if (claimed)
        return;
    // Set before the first step, so a window shown during a step can't start the launch again.
    claimed = true;
    runFrom(0);
}

void LaunchWork::runFrom(std::size_t index) {
    // Reaching the array's size, 10, is what finished() reports.
    next_ = index;
    if (index == order_.size())
        return;
    if (!order_[index])
        return runFrom(index + 1);
    // A step that calls `next` twice must not run the rest twice.
    auto called = std::make_shared<bool>(false);
    // The callback holds a plain `this`, so the object must outlive any step that finishes later.
    order_[index]([this, index, called] {
        if (std::exchange(*called, true))
            return;
        runFrom(index + 1);
    });
}

} // namespace orrindel
