/*
 * Shows either the progress of the wait or a single Done line, depending on whether setup is still
 * awaiting secrets. The constructor builds both and sets the footer once, since Continue applies
 * in either state; refresh() then switches between them and fills in the arrival summary.
 * Restoring goes through a callback in the page's context, while openBackupRestoreSheet() opens
 * the sheet itself over a given window.
 */
#include "app/onboarding/views/WaitPage.h"

#include "app/application/AppModel.h"
#include "app/backups/views/RestoreSheetMaker.h"
#include "app/common/FocusReturn.h"
#include "app/common/SheetMarker.h"
#include "app/onboarding/ArrivalTexts.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/ArrivalButtons.h"
#include "app/onboarding/views/ArrivalList.h"
#include "app/onboarding/views/PageText.h"
#include "app/onboarding/views/StepStatusLine.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/TextTone.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrindel {

void openBackupRestoreSheet(AppModel& model, QWidget* window) {
    QDialog* sheet = makeBackupRestoreSheet(model, window);
    if (!sheet)
        return;
    // The sheet is not returned to the caller, so it has to delete itself when closed.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // What opened it, before the sheet's marker turns it off.
    returnFocusAfter(sheet, window->focusWidget());
    new SheetMarker(model.sheets(), SheetMarker::Kind::overDetail, sheet);
    // open() returns at once, so the sheet is still up when this function ends.
    sheet->open();
}

WaitPage::WaitPage(const OnboardingContext& context, QWidget* parent)
    : OnboardingPageLayout(context, QStringLiteral("Wait for Your Secrets"), false, parent),
      waiting_(new QWidget), headline_(dataText(QString(), PageTextStyle::headline)),
      key_(dataText(QString(), PageTextStyle::secondary)), list_(new ArrivalList(context.model)),
      restore_(kit::CorvoButtonStyle::make(QStringLiteral("Restore from Backup\u2026"),
                                           kit::CorvoButtonStyle::Role::secondary)),
      checkNow_(new CheckNowButton(context.model)),
      everythingsHere_(new EverythingsHereButton(context.model)),
      done_(new StepStatusLine(QStringLiteral("Done"), StepStatusLine::Kind::done)) {
    // There is no keyring sync here: the secrets come in a backup made on the other computer.
    addContent(fixedText(QStringLiteral("Your secrets come from your other computer in a backup. "
                                        "Restore a backup made there to bring them here.")));
    addContent(fixedText(
        QStringLiteral("Until they've all arrived, changes on this computer are paused.")));

    auto* summary = new QVBoxLayout;
    summary->setSpacing(8);
    summary->addWidget(headline_);
    summary->addWidget(key_);
    summary->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    restore_->setAutoDefault(false);
    buttons->addWidget(restore_);
    buttons->addWidget(checkNow_);
    buttons->addWidget(everythingsHere_);
    buttons->addStretch(1);
    // The lambda asks the page for its context because the constructor's parameter is a reference
    // that may be gone by the time of a click. Open work is checked again here, since the button's
    // enabled state is only as recent as the last refresh().
    connect(restore_, &QPushButton::clicked, this, [this] {
        if (this->context().restoreBackup && !model().hasOpenWork())
            this->context().restoreBackup(window());
    });
    // Without a callback the button would do nothing, so it is left out. This is decided once;
    // refresh() changes only whether the button is enabled.
    restore_->setVisible(bool(context.restoreBackup));
    auto* waiting = new QVBoxLayout(waiting_);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->setSpacing(20);
    waiting->addLayout(summary);
    waiting->addLayout(buttons);
    addContent(waiting_);
    addContent(done_);

    footer()->set({
        .showsBack = true,
        .showsSkipStep = true,
        .primary = OnboardingFooter::Action{QStringLiteral("Continue"),
                                            [this] { setup().nextOnboardingPage(); }},
        .focusesPrimary = true,
    });
    // Comes last, after all the content and the footer are in place.
    finishBuilding();
}

void WaitPage::refresh() {
    const bool waiting = setup().awaitingSync();
    waiting_->setVisible(waiting);
    done_->setVisible(!waiting);
    // The widgets below sit in the hidden panel, so they keep their old contents until a refresh
    // finds the wait on again.
    if (!waiting)
        return;
    const auto summary = setup().arrivalSummary();
    headline_->setText(
        summary ? QStringLiteral("So far: %1.").arg(QString::fromStdString(countsPhrase(*summary)))
                : QStringLiteral("Waiting for your secrets."));
    // The key line depends on the summary: without one it is empty, and it is hidden so it takes
    // no space above the list.
    key_->setText(summary ? backupKeyLine(summary->backupKeyArrived) : QString());
    key_->setVisible(!key_->text().isEmpty());
    list_->setSummary(summary);
    // Another sheet or unfinished edit must not be covered by the restore sheet, so the button
    // waits until no work is open.
    restore_->setEnabled(!model().hasOpenWork());
}

} // namespace orrindel
