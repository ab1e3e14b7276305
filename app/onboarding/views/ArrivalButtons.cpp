/*
 * Lets the user look for arriving secrets and confirm that they are all here.
 * EverythingsHereButton is enabled only while an arrival summary can be had, and opens a
 * confirmation sheet that shows the counts. The sheet asks for the summary again before it ends
 * the wait. CheckNowButton works separately, by running a check and refreshing the snapshot.
 */
#include "app/onboarding/views/ArrivalButtons.h"

#include "app/application/AppModel.h"
#include "app/common/FollowModel.h"
#include "app/common/SheetMarker.h"
#include "app/common/SheetTitle.h"
#include "app/onboarding/ArrivalTexts.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/sheets/SheetsModel.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/TextTone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orrindel {

using Role = kit::CorvoButtonStyle::Role;

QString backupKeyLine(std::optional<bool> arrived) {
    // No key reaches this computer from another one here, so "not here yet" would promise
    // something that never comes: only a key that is here is mentioned.
    if (arrived == true)
        return QStringLiteral("Backup key: arrived");
    // Covers both an unknown answer and a key that has not arrived; the confirmation hides its key
    // line when the text is empty.
    return {};
}

CheckNowButton::CheckNowButton(AppModel& model, QWidget* parent)
    : kit::CorvoButton(QStringLiteral("Check Now"), parent) {
    kit::CorvoButtonStyle::apply(this, Role::secondary);
    setAutoDefault(false);
    // The lambda holds a reference to the model, so the model has to outlive the button. The check
    // comes before the refresh so that the snapshot can include what it has found by then.
    connect(this, &QPushButton::clicked, this, [&model] {
        model.onboardingArea().checkForArrivals();
        model.onboardingArea().refreshOnboardingSnapshot();
    });
}

// The counts are read once, here, and do not change while the sheet is open. Without a summary
// both labels stay empty and are hidden.
EverythingsHereConfirmation::EverythingsHereConfirmation(AppModel& model, QWidget* parent)
    : QDialog(parent), model_(model),
      title_(new SheetTitle(QStringLiteral("Compare with your other computer. Does every project "
                                           "and secret count match?"))),
      counts_(new QLabel), key_(new QLabel),
      confirm_(kit::CorvoButtonStyle::make(QStringLiteral("Everything's Here"), Role::secondary)),
      notYet_(kit::CorvoButtonStyle::make(QStringLiteral("Not Yet"), Role::primary)) {
    setWindowTitle(QStringLiteral("Everything's Here"));
    setFixedWidth(360);
    kit::setTextStyle(title_, kit::TextStyle::body, QFont::DemiBold);
    title_->setWordWrap(true);
    for (QLabel* line : {counts_, key_}) {
        kit::setTone(line, kit::Tone::secondary);
        // QLabel guesses the format by default; plain text makes it show any markup characters as
        // they are.
        line->setTextFormat(Qt::PlainText);
    }
    if (auto summary = model.onboardingArea().arrivalSummary()) {
        counts_->setText(
            QStringLiteral("So far: %1.").arg(QString::fromStdString(countsPhrase(*summary))));
        key_->setText(backupKeyLine(summary->backupKeyArrived));
    }
    counts_->setVisible(!counts_->text().isEmpty());
    key_->setVisible(!key_->text().isEmpty());

    confirm_->setAutoDefault(false);
    // Not Yet is both the default and the focused button, so pressing Enter straight away leaves
    // the wait running.
    notYet_->setDefault(true);
    connect(confirm_, &QPushButton::clicked, this, &EverythingsHereConfirmation::confirm);
    connect(notYet_, &QPushButton::clicked, this, &QDialog::reject);

    auto* summary = new QVBoxLayout;
    summary->setSpacing(4);
    summary->addWidget(counts_);
    summary->addWidget(key_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(confirm_);
    buttons->addWidget(notYet_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(title_);
    layout->addLayout(summary);
    layout->addLayout(buttons);
    notYet_->setFocus(Qt::OtherFocusReason);
}

// isVisibleTo ignores whether the sheet itself is on screen, so this also answers before it is
// opened.
QString EverythingsHereConfirmation::countsText() const {
    return counts_->isVisibleTo(this) ? counts_->text() : QString();
}

QString EverythingsHereConfirmation::keyText() const {
    return key_->isVisibleTo(this) ? key_->text() : QString();
}

// Both paths close the sheet with accept, so an accepted result does not prove that the wait
// ended.
void EverythingsHereConfirmation::confirm() {
    // Ends the wait only when the store could be read just now; otherwise it goes on.
    if (model_.onboardingArea().arrivalSummary())
        model_.onboardingArea().confirmArrivals();
    else
        model_.onboardingArea().refreshOnboardingSnapshot();
    accept();
}

EverythingsHereButton::EverythingsHereButton(AppModel& model, QWidget* parent)
    : kit::CorvoButton(QStringLiteral("Everything's Here"), parent), model_(model) {
    kit::CorvoButtonStyle::apply(this, Role::secondary);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &EverythingsHereButton::confirmArrivals);
    followModel(model_, this, [this] { follow(); });
    // Sets the enabled state at construction, without relying on a later model change.
    follow();
}

void EverythingsHereButton::follow() {
    setEnabled(model_.onboardingArea().arrivalSummary().has_value());
}

void EverythingsHereButton::confirmArrivals() {
    // While confirmation_ is set, further clicks do nothing, so sheets do not pile up.
    if (confirmation_)
        return;
    auto* sheet = new EverythingsHereConfirmation(model_, window());
    // open returns at once, so the sheet must outlive this call. It lives on the heap and deletes
    // itself when either button closes it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    new SheetMarker(model_.sheets(), SheetMarker::Kind::overDetail, sheet);
    confirmation_ = sheet;
    sheet->open();
}

} // namespace orrindel
