/*
 * Shows how far the arrival of secrets has come, with a list that folds out below the headline.
 * Changes in the application model, sheets, library, selection, onboarding and backups all lead to
 * scheduleUpdate(), and updateLater_ then runs refresh(), which rereads the arrival summary. The
 * backup controller can be replaced while the bar lives, so followBackups() moves the connection
 * to the current one. Expansion is separate from this: refresh() never changes it.
 */
#include "app/onboarding/views/SyncWaitBar.h"

#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/ArrivalTexts.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/ArrivalButtons.h"
#include "app/onboarding/views/ArrivalList.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/SemanticColor.h"
#include "kit/Symbol.h"
#include "kit/SymbolView.h"
#include "kit/TextTone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTransform>
#include <QVBoxLayout>

namespace orrindel {

SyncWaitBar::SyncWaitBar(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), headline_(new QLabel), key_(new QLabel),
      show_(kit::CorvoButtonStyle::make(QStringLiteral("Show What's Here"),
                                        kit::CorvoButtonStyle::Role::tertiary)),
      checkNow_(new CheckNowButton(model)), everythingsHere_(new EverythingsHereButton(model)),
      list_(new ArrivalList(model)) {
    setAccessibleName(QStringLiteral("Waiting for secrets"));
    auto* symbol =
        new kit::SymbolView(QStringLiteral("icloud.and.arrow.down"), 18, [](const QWidget* w) {
            return kit::SemanticColor::secondary(w->palette());
        });
    auto* symbolFrame = new QWidget;
    symbolFrame->setFixedWidth(20);
    auto* symbolLayout = new QVBoxLayout(symbolFrame);
    symbolLayout->setContentsMargins(0, 0, 0, 0);
    symbolLayout->addWidget(symbol, 0, Qt::AlignCenter);

    headline_->setWordWrap(true);
    headline_->setTextFormat(Qt::PlainText);
    kit::setTextStyle(headline_, kit::TextStyle::body, QFont::DemiBold);
    key_->setTextFormat(Qt::PlainText);
    kit::setTone(key_, kit::Tone::secondary);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(headline_);
    texts->addWidget(key_);

    // In a right-to-left layout the button draws its icon after the text, which puts the chevron
    // at the right end.
    show_->setLayoutDirection(Qt::RightToLeft);
    show_->setAutoDefault(false);
    connect(show_, &QPushButton::clicked, this, [this] { setExpanded(!expanded_); });

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(symbolFrame);
    top->addLayout(texts, 1);
    top->addSpacing(8);
    top->addWidget(show_);
    top->addWidget(checkNow_);
    top->addWidget(everythingsHere_);

    auto* listRow = new QHBoxLayout;
    // The indent is the symbol frame's 20 plus the row spacing of 12, so the list starts at the
    // same left edge as the headline.
    listRow->setContentsMargins(32, 0, 0, 0);
    listRow->addWidget(list_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addLayout(listRow);

    // A new backup controller has to be followed before the update is scheduled; otherwise its
    // later changes would go unnoticed. Every other field just needs the update.
    connect(&model_, &AppModel::changed, this, [this](AppModel::Field field) {
        if (field == AppModel::Field::backups)
            followBackups();
        scheduleUpdate();
    });
    connect(&model_.sheets(), &SheetsModel::changed, this, &SyncWaitBar::scheduleUpdate);
    connect(&model_.library(), &LibraryModel::changed, this, &SyncWaitBar::scheduleUpdate);
    connect(&model_.selection(), &SelectionModel::changed, this, &SyncWaitBar::scheduleUpdate);
    connect(&model_.onboardingArea(), &OnboardingModel::changed, this,
            &SyncWaitBar::scheduleUpdate);
    // The signal reports only later changes, so the controller that already exists is picked up
    // here.
    followBackups();
    // Called although expanded_ is already false, because this is what hides the list and gives
    // the button its first chevron and description.
    setExpanded(false);
    refresh();
}

// Does nothing when the controller is the one already followed, so repeated signals do not add a
// second connection. The old connection is dropped before the new one is made. There may be no
// controller at all, and backups_ turns null by itself if the followed one is destroyed.
void SyncWaitBar::followBackups() {
    if (backups_ == model_.backups())
        return;
    disconnect(backupsConnection_);
    backups_ = model_.backups();
    if (backups_)
        backupsConnection_ =
            connect(backups_, &BackupController::changed, this, &SyncWaitBar::scheduleUpdate);
}

void SyncWaitBar::scheduleUpdate() {
    updateLater_.request();
}

void SyncWaitBar::refresh() {
    // The summary may be absent. The headline then stops after its first sentence, and the key
    // line is emptied and hidden.
    const auto summary = model_.onboardingArea().arrivalSummary();
    QString headline = QStringLiteral("Waiting for your secrets from your other computer.");
    if (summary)
        headline +=
            QStringLiteral(" So far: %1.").arg(QString::fromStdString(countsPhrase(*summary)));
    headline_->setText(headline);
    key_->setText(summary ? backupKeyLine(summary->backupKeyArrived) : QString());
    // Hidden when empty, so that it does not leave a blank line and its spacing under the
    // headline.
    key_->setVisible(!key_->text().isEmpty());
    list_->setSummary(summary);
}

void SyncWaitBar::setExpanded(bool expanded) {
    expanded_ = expanded;
    list_->setVisible(expanded);
    // There is only a right-pointing chevron; a quarter turn clockwise makes it point down for the
    // expanded state. The icon is made anew on each call, so it takes the palette and pixel ratio
    // of that moment.
    QPixmap chevron = kit::symbolPixmap(QStringLiteral("chevron.right"), 10,
                                        palette().color(QPalette::ButtonText), devicePixelRatioF());
    if (expanded)
        chevron = chevron.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    show_->setIcon(QIcon(chevron));
    show_->setAccessibleDescription(expanded ? QStringLiteral("Expanded")
                                             : QStringLiteral("Collapsed"));
}

// Folding up while hiding, not while showing, means the list is already closed when the bar next
// appears.
void SyncWaitBar::hideEvent(QHideEvent* event) {
    setExpanded(false);
    QWidget::hideEvent(event);
}

void SyncWaitBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kit::SemanticColor::material(palette()));
    // The separator is drawn over the background, on the last row of pixels: in a bar 50 high it
    // is at y 49.
    painter.fillRect(QRect(0, height() - 1, width(), 1), kit::SemanticColor::separator(palette()));
}

} // namespace orrindel
