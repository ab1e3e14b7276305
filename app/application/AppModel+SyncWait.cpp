/*
 * Handles the time in which this computer waits for data to arrive by sync. The setup choice and
 * the waiting flag are saved in the settings, and the flag together with the app being active
 * decides whether polling runs. Each poll reloads the library, looks for the backup key and
 * schedules the next one, so there is one timer at a time rather than a repeating one.
 */
#include "app/application/AppModel.h"

#include "app/backups/BackupController.h"
#include "app/backups/BackupControllerError.h"
#include "app/model/Refusal.h"
#include "core/store/Project.h"

namespace orrindel {

std::string AppModel::pausedMessage() {
    return BackupControllerError::of(BackupControllerError::Case::waitingForSync).what();
}

void AppModel::setSetupKind(std::optional<SetupKind> value) {
    assign(Field::setupKind, setupKind_, value);
    std::optional<QString> text;
    if (value) {
        auto raw = rawValue(*value);
        text = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
    }
    defaults_->setOptionalText(QStringLiteral("setupKind"), text);
}

void AppModel::setAwaitingSync(bool value) {
    assign(Field::awaitingSync, awaitingSync_, value);
    defaults_->setBoolean(QStringLiteral("awaitingSync"), value);
    updateArrivalPolling();
}

bool AppModel::storeIsEmpty() const {
    // A store holding just the "shared" project counts as empty; any other project, secret or
    // trash entry makes it non-empty.
    return allSummaries_.empty() && projects_ == std::vector<std::string>{"shared"} &&
           trashEntries_.empty();
}

bool AppModel::setupChoicePending() const {
    // After an incomplete load an empty store can't be told from an unread one, so the choice
    // stays pending either way.
    return onboardingState_ == OnboardingState::inProgress && !setupKind_ &&
           (lastLoadResult_ != LoadResult::complete || !storeIsEmpty());
}

bool AppModel::refuseWhilePaused() {
    if (!changesArePaused())
        return false;
    // An alert already up is left alone, but the change is refused all the same.
    if (!alert_)
        showError(Refusal("Changes are paused", pausedMessage()));
    return true;
}

void AppModel::chooseSetupKind(SetupKind kind) {
    setSetupKind(kind);
    if (kind == SetupKind::additionalComputer) {
        setAwaitingSync(true);
        setOnboardingAskedAgain(false);
    }
    // Only the welcome page moves on, so choosing again from a later page doesn't skip one.
    if (showsOnboarding_ && onboardingPage_ == OnboardingPage::welcome)
        nextOnboardingPage();
}

void AppModel::checkForArrivals() {
    reload();
    applyBackupKeyItem();
}

void AppModel::applyBackupKeyItem() {
    if (!backups_)
        return;
    std::optional<RawItem> item;
    try {
        SecretStore& store = *backups_->store();
        item = store.rawItem(store.backupKeyService(), "current");
    } catch (...) {
        // The next cycle or check reads it again.
        return;
    }
    backups_->applyKeyItem(item);
}

std::optional<ArrivalSummary> AppModel::arrivalSummary() const {
    // Counts from a partial load could be too low, so no summary is given.
    if (lastLoadResult_ != LoadResult::complete)
        return std::nullopt;
    ArrivalSummary summary;
    for (const auto& name : projects_) {
        auto found = countsByProject_.find(name);
        int count = found == countsByProject_.end() ? 0 : found->second;
        // With shared at 0, "web" at 3 and "old" at 0, the summary lists "web" and "old": only the
        // shared project is hidden when empty.
        if (name == Project::shared && count == 0)
            continue;
        summary.projects.push_back({name, count});
    }
    summary.secretCount = static_cast<int>(allSummaries_.size());
    // Until the key state is known, the field keeps its default instead of reporting that no key
    // came.
    if (backups_ && backups_->keyKnown())
        summary.backupKeyArrived = backups_->isOn();
    return summary;
}

bool AppModel::hasArrivalPolling() const {
    return arrivalPolling_ && !arrivalPolling_->finished;
}

void AppModel::updateArrivalPolling() {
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

void AppModel::scheduleArrivalPoll(PollingTask* task) {
    // The guarded pointer turns a call that comes after the model is gone into a no-op.
    task->wake = scheduler_->after(arrivalPollInterval_, [model = QPointer<AppModel>(this), task] {
        if (model)
            model->pollArrivals(task);
    });
}

void AppModel::pollArrivals(PollingTask* task) {
    if (!awaitingSync_ || !appIsActive_) {
        task->finished = true;
        return;
    }
    // While an alert is up the reload is skipped, but the next poll is still scheduled below.
    if (!alert_) {
        reload();
        // The reload may have ended or replaced this task.
        if (arrivalPolling_.get() != task)
            return;
        applyBackupKeyItem();
        if (arrivalPolling_.get() != task)
            return;
    }
    scheduleArrivalPoll(task);
}

} // namespace orrindel
