/*
 * Takes a password typed twice and a folder, and asks the controller to turn backups on with them.
 * Each refresh derives the folder label, the note about another computer and the typed-input
 * marker from the current state. The folder picker answers through a callback that stores the
 * choice and refreshes. On success the marker goes down, the owner's callback runs and the sheet
 * closes, in that order.
 */
#include "app/backups/views/TurnOnSheet.h"

#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/backups/BackupFailure.h"
#include "app/common/SheetMarker.h"
#include "app/common/StatusLabel.h"
#include "app/model/DisplayPath.h"
#include "app/onboarding/OnboardingModel.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/ElidedLabel.h"
#include "kit/StartingFocus.h"
#include "kit/TextTone.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace orrindel {

// The scope picks which kind of marker the sheet raises, and so which window counts its typed
// input. The marker is a child of the sheet and goes away with it.
TurnOnSheet::TurnOnSheet(AppModel& model, BackupController& backups, TypedInputScope scope,
                         std::function<void()> onTurnedOn, QWidget* parent)
    : PasswordSheet(model, backups, QStringLiteral("Turn On Backups"), QStringLiteral("Turn On"),
                    parent),
      onTurnedOn_(std::move(onTurnedOn)),
      typedInput_(new SheetMarker(model.sheets(),
                                  scope == TypedInputScope::settings
                                      ? SheetMarker::Kind::settingsTypedInput
                                      : SheetMarker::Kind::typedInput,
                                  this)) {
    addText(QStringLiteral("Orrindel can't recover this password. Without it your backups can't "
                           "be opened. Save it in your password manager."));
    password_ = addPasswordField(QStringLiteral("Password"));
    again_ = addPasswordField(QStringLiteral("Password again"));
    addText(QStringLiteral("Use at least 12 characters. A passphrase of several words is easy to "
                           "type and hard to guess."),
            true);

    auto* folderRow = new QWidget;
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLabel_ = new kit::ElidedLabel(QString());
    changeFolder_ = kit::CorvoButtonStyle::make(QStringLiteral("Change"),
                                                kit::CorvoButtonStyle::Role::secondary);
    changeFolder_->setAutoDefault(false);
    folderLayout->addWidget(folderLabel_, 1);
    folderLayout->addWidget(changeFolder_);
    // The folder row sits in the form, so it is disabled with the password fields while the
    // controller works.
    form()->addRow(QStringLiteral("Folder"), folderRow);

    anotherComputer_ = new StatusLabel(
        QStringLiteral("If you use Orrindel on another computer, choose I Use It on Another "
                       "Computer in Setup > Show Setup Again first."),
        QStringLiteral("info.circle"), StatusLabel::secondaryTint());
    addStatusLine(anotherComputer_);

    connect(changeFolder_, &QPushButton::clicked, this, &TurnOnSheet::chooseFolder);
    kit::startingFocus(password_);
    refresh();
}

// This shorter form is for the settings window and has no completion callback, which submit allows
// for.
TurnOnSheet::TurnOnSheet(AppModel& model, BackupController& backups, QWidget* parent)
    : TurnOnSheet(model, backups, TypedInputScope::settings, {}, parent) {}

std::filesystem::path TurnOnSheet::effectiveFolder() const {
    // Until the user picks a folder, the controller's own is read afresh each time, so a change
    // there shows at the next refresh.
    return folder_ ? *folder_ : backups().folder();
}

bool TurnOnSheet::showsAnotherComputerNote() const {
    return !anotherComputer_->isHidden();
}

bool TurnOnSheet::canConfirm() const {
    return !model().onboardingArea().awaitingSync() &&
           !model().onboardingArea().setupChoicePending() && !password_->text().isEmpty() &&
           !again_->text().isEmpty();
}

void TurnOnSheet::refreshContent() {
    folderLabel_->setFullText(QString::fromStdString(displayPath(effectiveFolder())));
    // The note appears only when the store is empty and onboarding is waiting for neither a sync
    // nor a setup choice. Either wait also keeps the confirm button off.
    anotherComputer_->setVisible(!model().onboardingArea().awaitingSync() &&
                                 !model().onboardingArea().setupChoicePending() &&
                                 model().onboardingArea().storeIsEmpty());
    typedInput_->setPresent(!turnedOn_ &&
                            (!password_->text().isEmpty() || !again_->text().isEmpty()));
}

void TurnOnSheet::chooseFolder() {
    model().panels().chooseFolder(
        effectiveFolder(),
        [sheet = QPointer<TurnOnSheet>(this)](std::optional<std::filesystem::path> chosen) {
            // The picker may answer after the sheet has gone, or with no folder when nothing was
            // chosen; both leave everything as it was.
            if (!sheet || !chosen)
                return;
            // What went wrong with one folder says nothing of another.
            if (*chosen != sheet->effectiveFolder() && isFolderError(sheet->shownFailure()))
                sheet->setError(std::nullopt);
            // Stored after the comparison above, which needs the old folder. If folder A failed
            // with a folder error, picking B clears the message, while picking A again keeps it.
            sheet->folder_ = std::move(chosen);
            sheet->refresh();
        });
}

void TurnOnSheet::submit() {
    runAction(
        [this](Done<void> done) {
            // Both entries go to the controller as typed; this sheet does not compare them itself.
            backups().turnOn(password_->text().toStdString(), again_->text().toStdString(),
                             effectiveFolder(), std::move(done));
        },
        [this] {
            // The fields still hold text until accept empties them, so the flag has to be set
            // first. Without it a refresh in between, or the one after the first of the two fields
            // is emptied, would raise the marker again.
            turnedOn_ = true;
            typedInput_->setPresent(false);
            if (onTurnedOn_)
                onTurnedOn_();
            accept();
        });
}

} // namespace orrindel
