/*
 * Gives changes to the store one common frame: refuse while paused, run the body, turn an
 * exception into an alert, then note the change and reload. The error helpers and the backup
 * notice used by that frame are here too.
 */
#include "app/application/AppModel.h"

#include "app/backups/BackupController.h"
#include "app/model/Refusal.h"
#include "app/model/ShownText.h"

#include <QCoreApplication>
#include <QThread>

namespace orrindel {

void AppModel::dismissAlert(const std::optional<AppAlert>& shown) {
    // Compares with the alert the caller saw, so a different one raised meanwhile stays up.
    if (shown && alert_ == shown)
        setAlert(std::nullopt);
}

OperationOutcome AppModel::perform(const std::function<void()>& body) {
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
    if (auto refused = refusalWhilePaused())
        return *refused;
    OperationOutcome outcome = OperationOutcome::success();
    try {
        body();
    } catch (...) {
        showError(std::current_exception());
        outcome = OperationOutcome::stopped(alert_);
    }
    // Runs after a failure too, since the body may have changed part of the store before it threw.
    noteChange();
    reload();
    return outcome;
}

void AppModel::showError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        showError(e);
    } catch (...) {
        setAlert(AppAlert::make("Something went wrong", "Something went wrong."));
    }
}

void AppModel::showError(const std::exception& error) {
    const std::string message = shownErrorMessage(error);
    // The pointer form of the cast gives null for other exceptions, which then fall through to the
    // general title.
    if (auto refusal = dynamic_cast<const Refusal*>(&error)) {
        setAlert(AppAlert::make(refusal->title(), message));
        return;
    }
    setAlert(AppAlert::make("Something went wrong", message));
}

void AppModel::noteChange() {
    if (backups_)
        backups_->noteChange();
}

void AppModel::showUnsavedChangesAlert(std::string message) {
    setAlert(AppAlert::make("Unsaved changes", std::move(message)));
}

} // namespace orrindel
