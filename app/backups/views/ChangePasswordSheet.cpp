/*
 * Collects the current password and a new one typed twice, then asks the controller to change it.
 * The button turns on once the fields are filled; submit checks the new entries and passes them on
 * through the base class's runAction. On success the sheet closes first and then tells its owner.
 */
#include "app/backups/views/ChangePasswordSheet.h"

#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/backups/PasswordRules.h"
#include "app/onboarding/OnboardingModel.h"
#include "kit/StartingFocus.h"

#include <QLineEdit>

namespace orrindel {

ChangePasswordSheet::ChangePasswordSheet(AppModel& model, BackupController& backups,
                                         std::function<void()> onChanged, QWidget* parent)
    : PasswordSheet(model, backups, QStringLiteral("Change Backup Password"),
                    QStringLiteral("Change Password"), parent),
      onChanged_(std::move(onChanged)) {
    addText(QStringLiteral("Backups you already have stay locked with your current password. "
                           "After the change, only new backups use the new password. Keep the "
                           "current password saved for as long as you keep the older backups."));
    current_ = addPasswordField(QStringLiteral("Current password"));
    new_ = addPasswordField(QStringLiteral("New password"));
    again_ = addPasswordField(QStringLiteral("New password again"));
    addText(QStringLiteral("Orrindel can't recover this password. Without it your backups can't "
                           "be opened. Save it in your password manager."),
            true);
    kit::startingFocus(current_);
    // Refresh calls canConfirm, which reads all three fields, so it has to come after they are
    // created.
    refresh();
}

// Two new entries that differ still enable the button; submit is what turns them down.
bool ChangePasswordSheet::canConfirm() const {
    return !model().onboardingArea().awaitingSync() &&
           !model().onboardingArea().setupChoicePending() && !current_->text().isEmpty() &&
           !new_->text().isEmpty() && !again_->text().isEmpty();
}

void ChangePasswordSheet::submit() {
    setError(std::nullopt);
    const std::string typed = new_->text().toStdString();
    // A problem found here leaves the sheet open with its entries, and the controller is not
    // called.
    if (auto problem = newPasswordProblem(typed, again_->text().toStdString())) {
        setError(std::move(problem));
        return;
    }
    runAction(
        [this, typed](Done<void> done) {
            backups().changePassword(current_->text().toStdString(), typed, std::move(done));
        },
        [this] {
            // The callback is copied to a local because the sheet's members must not be relied on
            // once accept has closed it.
            auto changed = onChanged_;
            accept();
            if (changed)
                changed();
        });
}

} // namespace orrindel
