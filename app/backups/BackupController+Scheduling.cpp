/*
 * Turns store changes and the passing of time into backup runs. A change leaves a pending mark in
 * the settings and arms a one-shot wake, while a loop begun by start comes round on its own. Both
 * lead to tick, which re-reads the key item and then runs a backup or only scans the folder. The
 * due date is computed afresh from the pending marks and the failure counters, so no stored date
 * can fall out of step.
 */
#include "app/backups/BackupController.h"

#include <algorithm>

namespace orrindel {
namespace {

constexpr double quietPeriod = 60;
constexpr double longestWait = 600;
constexpr double backOff = 300;
constexpr double hourlyCheck = 3600;
constexpr double loopPeriod = 60;
constexpr std::int64_t failuresBeforeBackOff = 3;

Date plus(Date date, double seconds) {
    return Date{date.sinceReferenceDate + seconds};
}

} // namespace

void BackupController::noteChange() {
    try {
        applyKeyItem(
            store_->rawItem(store_->backupKeyService(), std::string(BackupKeyRecord::account)));
    } catch (const std::exception&) {
        // The key state keeps its last value; the minute loop reads again.
    }
    if (!isOn_)
        return;
    const Date time = now();
    // The start mark stays put while changes pile up, because longestWait counts from the first of
    // them.
    if (!isPending() || !settings_.date(BackupSettings::backupPendingSince))
        writeSetting(BackupSettings::backupPendingSince, time);
    writeSetting(BackupSettings::backupPending, true);
    lastChangeAt_ = time;
    ++changeCount_;
    scheduleWake();
}

std::optional<Date> BackupController::dueDate() const {
    if (!isOn_ || !isPending())
        return std::nullopt;
    const Date pendingSince = settings_.date(BackupSettings::backupPendingSince).value_or(now());
    Date base = pendingSince;
    if (lastChangeAt_) {
        const Date latest = std::max(*lastChangeAt_, pendingSince);
        // Later changes push the date back, up to a limit: pending since 0 with one change at 0
        // gives 60, with the latest change at 590 it gives min(650, 600) = 600. Without
        // lastChangeAt_, as after a restart, the pending mark itself is the due date.
        base = std::min(plus(latest, quietPeriod), plus(pendingSince, longestWait));
    }
    if (failuresInARow_ >= failuresBeforeBackOff && lastFailureAt_)
        return std::max(base, plus(*lastFailureAt_, backOff));
    return base;
}

void BackupController::scheduleWake() {
    if (!started_)
        return;
    const auto due = dueDate();
    if (!due)
        return;
    wakeTask_.reset();
    double delay = due->sinceReferenceDate - now().sinceReferenceDate;
    if (!(delay > 0))
        delay = 0;
    wakeTask_ = scheduler_->after(delay, [this] { tick(now(), [] {}); });
}

void BackupController::clearPending() {
    writeSetting(BackupSettings::backupPending, false);
    writeSetting(BackupSettings::backupPendingSince, std::nullopt);
    lastChangeAt_.reset();
    wakeTask_.reset();
}

void BackupController::start() {
    if (started_)
        return;
    started_ = true;
    lastHourlyCheck_ = now();
    scheduleLoop(0);
    scheduleWake();
}

void BackupController::scheduleLoop(double seconds) {
    // The next pass is armed only from tick's done callback, so every branch of tick must end up
    // calling it or the loop stops.
    loopTask_ =
        scheduler_->after(seconds, [this] { tick(now(), [this] { scheduleLoop(loopPeriod); }); });
}

void BackupController::tick(Date time, std::function<void()> done) {
    refreshKeyItem([this, time, done = std::move(done)] {
        if (!isOn_) {
            done();
            return;
        }
        auto scan = [this, done] { refreshFolderStatus(done); };
        auto scheduledRun = [this, time, scan] {
            lastHourlyCheck_ = time;
            // A failed run has recorded its error; the pending mark brings it back.
            backUpNow(false, [scan](Result<void>) { scan(); });
        };
        if (busy_) {
            scan();
            return;
        }
        if (const auto due = dueDate(); due && time >= *due) {
            scheduledRun();
            return;
        }
        if (time.sinceReferenceDate - lastHourlyCheck_.sinceReferenceDate >= hourlyCheck) {
            // dueDate applies the back-off only to pending changes, so the hourly check needs its
            // own test. With three failures, the last at 5000, it holds until 5300;
            // lastHourlyCheck_ stays untouched meanwhile, so the check is still owed then.
            const bool backingOff = failuresInARow_ >= failuresBeforeBackOff && lastFailureAt_ &&
                                    time < plus(*lastFailureAt_, backOff);
            if (!backingOff) {
                scheduledRun();
                return;
            }
        }
        scan();
    });
}

} // namespace orrindel
