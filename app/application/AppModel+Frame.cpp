#include "app/application/AppModel.h"

#include "app/backups/BackupController.h"
#include "app/model/Refusal.h"

#include <QCoreApplication>
#include <QThread>

namespace orrindel {

bool AppModel::perform(const std::function<void()>& body) {
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
    if (refuseWhilePaused())
        return false;
    bool ranToEnd = true;
    try {
        body();
    } catch (...) {
        showError(std::current_exception());
        ranToEnd = false;
    }
    noteChange();
    reload();
    return ranToEnd;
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
    if (auto refusal = dynamic_cast<const Refusal*>(&error)) {
        setAlert(AppAlert::make(refusal->title(), refusal->message()));
        return;
    }
    setAlert(AppAlert::make("Something went wrong", error.what()));
}

void AppModel::noteChange() {
    if (backups_)
        backups_->noteChange();
}

void AppModel::showUnsavedChangesAlert(std::string message) {
    setAlert(AppAlert::make("Unsaved changes", std::move(message)));
}

} // namespace orrindel
