/*
 * Holds changes back until setup knows which kind of computer this is and, on an additional one,
 * until the user confirms that the secrets have arrived. Meanwhile a polling task reloads the
 * store and the backup key item at intervals while the application is active. The task reschedules
 * itself after each round, and updateArrivalPolling starts or drops it. setAppActive only stores
 * its flag, so its caller must call updateArrivalPolling afterwards.
 */
#include "app/onboarding/OnboardingModel.h"

#include "app/model/Refusal.h"
#include "app/model/Scheduler.h"
#include "app/model/SettingsStore.h"
#include "app/onboarding/OnboardingHost.h"
#include "core/store/Project.h"

#include <QPointer>

namespace orrindel {

void OnboardingModel::setSetupKind(std::optional<SetupKind> value) {
    assign(setupKind_, value, &OnboardingModel::setupKindChanged);
    std::optional<QString> text;
    if (value) {
        auto raw = rawValue(*value);
        text = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
    }
    services_.defaults.setOptionalText(QStringLiteral("setupKind"), text);
}

void OnboardingModel::setAwaitingSync(bool value) {
    assign(awaitingSync_, value, &OnboardingModel::awaitingSyncChanged);
    services_.defaults.setBoolean(QStringLiteral("awaitingSync"), value);
    updateArrivalPolling();
}

bool OnboardingModel::storeIsEmpty() const {
    // The project list must be exactly "shared"; a list with no projects at all does not count as
    // an empty store.
    return host_.loadedSecretTotal() == 0 &&
           host_.loadedProjects() == std::vector<std::string>{"shared"} &&
           host_.loadedTrashIsEmpty();
}

// With setup in progress and no kind chosen, a complete load of an empty store lifts the pause; a
// failed load or a single secret keeps it.
bool OnboardingModel::setupChoicePending() const {
    return onboardingState_ == OnboardingState::inProgress && !setupKind_ &&
           (host_.loadOutcome() != LoadResult::complete || !storeIsEmpty());
}

std::optional<OperationOutcome> OnboardingModel::refusalWhilePaused() {
    if (!changesArePaused())
        return std::nullopt;
    // An alert already up is left in place, and the outcome then carries none of its own.
    if (host_.alert())
        return OperationOutcome::stopped(std::nullopt);
    host_.showError(Refusal("Changes are paused", host_.waitingForSyncMessage()));
    return OperationOutcome::stopped(host_.alert());
}

void OnboardingModel::chooseSetupKind(SetupKind kind) {
    // The kind is set before the page turns, because nextPage picks the following page from it.
    setSetupKind(kind);
    if (kind == SetupKind::additionalComputer) {
        setAwaitingSync(true);
        setOnboardingAskedAgain(false);
    }
    if (showsOnboarding_ && onboardingPage_ == OnboardingPage::welcome)
        nextOnboardingPage();
}

void OnboardingModel::checkForArrivals() {
    host_.reloadStore();
    host_.applyBackupKeyItem();
}

std::optional<ArrivalSummary> OnboardingModel::arrivalSummary() const {
    if (host_.loadOutcome() != LoadResult::complete)
        return std::nullopt;
    ArrivalSummary summary;
    const auto& counts = host_.loadedCounts();
    for (const auto& name : host_.loadedProjects()) {
        auto found = counts.find(name);
        int count = found == counts.end() ? 0 : found->second;
        // The shared project is listed only once it holds something; other projects are listed
        // even with 0 secrets.
        if (name == Project::shared && count == 0)
            continue;
        summary.projects.push_back({name, count});
    }
    summary.secretCount = static_cast<int>(host_.loadedSecretTotal());
    summary.backupKeyArrived = host_.arrivedBackupKey();
    return summary;
}

bool OnboardingModel::hasArrivalPolling() const {
    return arrivalPolling_ && !arrivalPolling_->finished;
}

void OnboardingModel::updateArrivalPolling() {
    if (awaitingSync_ && appIsActive_) {
        // A task that ended by itself counts as absent, so the polling can start again.
        if (hasArrivalPolling())
            return;
        arrivalPolling_ = std::make_unique<PollingTask>();
        scheduleArrivalPoll(arrivalPolling_.get());
        return;
    }
    arrivalPolling_.reset();
}

// The guarded pointer covers a model that is gone when the wake-up fires. The task owns its wake,
// so replacing or resetting the task drops the wake too.
void OnboardingModel::scheduleArrivalPoll(PollingTask* task) {
    task->wake = services_.scheduler.after(arrivalPollInterval_,
                                           [model = QPointer<OnboardingModel>(this), task] {
                                               if (model)
                                                   model->pollArrivals(task);
                                           });
}

void OnboardingModel::pollArrivals(PollingTask* task) {
    if (!awaitingSync_ || !appIsActive_) {
        // Marked finished rather than reset, since this runs inside the task's own wake-up;
        // updateArrivalPolling can replace it later.
        task->finished = true;
        return;
    }
    // An open alert skips this round's reading, but the next round is still scheduled.
    if (!host_.alert()) {
        host_.reloadStore();
        // The reload may have ended or replaced this task.
        if (arrivalPolling_.get() != task)
            return;
        host_.applyBackupKeyItem();
        if (arrivalPolling_.get() != task)
            return;
    }
    scheduleArrivalPoll(task);
}

} // namespace orrindel
