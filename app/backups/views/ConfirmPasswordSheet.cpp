/*
 * Asks for one password and has the controller confirm it. While the field holds text, a marker in
 * the sheets model reports unsaved input; it is taken down before the owner's callback runs. The
 * sheet closes last.
 */
#include "app/backups/views/ConfirmPasswordSheet.h"

#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/common/SheetMarker.h"
#include "kit/StartingFocus.h"

#include <QLineEdit>

namespace orrindel {

ConfirmPasswordSheet::ConfirmPasswordSheet(AppModel& model, BackupController& backups,
                                           std::function<void()> onConfirmed, QWidget* parent)
    : PasswordSheet(model, backups, QStringLiteral("Enter Backup Password"),
                    QStringLiteral("Confirm"), parent),
      onConfirmed_(std::move(onConfirmed)),
      typedInput_(new SheetMarker(model.sheets(), SheetMarker::Kind::typedInput, this)) {
    addText(QStringLiteral("Backups are on from your other computer. Enter your backup password "
                           "once on this computer."));
    password_ = addPasswordField(QStringLiteral("Backup password"));
    kit::startingFocus(password_);
    refresh();
}

bool ConfirmPasswordSheet::canConfirm() const {
    return !password_->text().isEmpty();
}

void ConfirmPasswordSheet::refreshContent() {
    typedInput_->setPresent(!confirmed_ && !password_->text().isEmpty());
}

void ConfirmPasswordSheet::submit() {
    runAction(
        [this](Done<void> done) {
            backups().confirmPassword(password_->text().toStdString(), std::move(done));
        },
        [this] {
            // Clearing the field emits textChanged, which runs refresh and so takes the marker
            // down before the callback. The flag is set first, so no later refresh can raise the
            // marker again.
            confirmed_ = true;
            password_->clear();
            if (onConfirmed_)
                onConfirmed_();
            accept();
        });
}

} // namespace orrindel
