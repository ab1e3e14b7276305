/*
 * Checks a typed password against the newest backup, then turns the same sheet into a
 * confirmation. One flag, verified_, separates the two states: submit sets it when the action
 * succeeds, and refreshContent derives the field, the success line and the buttons from it. The
 * confirm button therefore does two jobs, verifying first and closing the sheet afterwards.
 */
#include "app/backups/views/VerifySheet.h"

#include "app/backups/BackupController.h"
#include "app/common/StatusLabel.h"
#include "kit/StartingFocus.h"
#include "kit/StatusColor.h"

#include <QFormLayout>
#include <QLineEdit>

namespace orrindel {

VerifySheet::VerifySheet(AppModel& model, BackupController& backups, QWidget* parent)
    : PasswordSheet(model, backups, QStringLiteral("Verify Backup"), QStringLiteral("Verify"),
                    parent) {
    addText(QStringLiteral("Orrindel opens the newest backup with this password and checks every "
                           "item can be read."));
    password_ = addPasswordField(QStringLiteral("Backup password"));
    success_ = new StatusLabel(QStringLiteral("The newest backup opens with this password."),
                               QStringLiteral("checkmark.circle.fill"),
                               StatusLabel::tint(kit::StatusColor::success()));
    addStatusLine(success_);
    kit::startingFocus(password_);
    refresh();
}

// The field is empty once the check has succeeded, so verified_ has to count by itself, or Done
// could not be confirmed.
bool VerifySheet::canConfirm() const {
    return verified_ || !password_->text().isEmpty();
}

void VerifySheet::refreshContent() {
    password_->setEnabled(!verified_);
    success_->setVisible(verified_);
    setConfirmTitle(verified_ ? QStringLiteral("Done") : QStringLiteral("Verify"));
    setShowsCancel(!verified_);
}

void VerifySheet::submit() {
    if (verified_) {
        accept();
        return;
    }
    runAction(
        [this](Done<void> done) {
            backups().verifyNewest(password_->text().toStdString(), std::move(done));
        },
        [this] {
            password_->clear();
            // Set before refresh, so that the redraw already sees the verified state.
            verified_ = true;
            refresh();
        });
}

} // namespace orrindel
