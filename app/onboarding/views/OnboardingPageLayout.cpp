#include "app/onboarding/views/OnboardingPageLayout.h"

#include "app/application/AppModel.h"
#include "app/common/AppIconPicker.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/OnboardingStep.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/StartingFocus.h"
#include "kit/TabOrder.h"
#include "kit/TextTone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace orrindel {

namespace {

// Keeps its place in the layout while hidden, so the page does not jump; hidden, it is no
// longer offered to a screen reader or the keyboard either.
void setShown(QWidget* widget, bool shown) {
    QSizePolicy policy = widget->sizePolicy();
    if (!policy.retainSizeWhenHidden()) {
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
    }
    widget->setVisible(shown);
}

} // namespace

OnboardingPageLayout::OnboardingPageLayout(const OnboardingContext& context, const QString& title,
                                           bool showsAppIcon, QWidget* parent)
    : QWidget(parent), context_(context), stepLabel_(new QLabel),
      skipSetup_(kit::CorvoButtonStyle::make(QStringLiteral("Skip Setup"),
                                             kit::CorvoButtonStyle::Role::tertiary)),
      title_(new QLabel(title)), scroll_(new QScrollArea), content_(new QVBoxLayout),
      footer_(new OnboardingFooter(context.model.onboardingArea())) {
    kit::setTextStyle(stepLabel_, kit::TextStyle::subheadline);
    kit::setTone(stepLabel_, kit::Tone::secondary);
    skipSetup_->setAutoDefault(false);
    connect(skipSetup_, &QPushButton::clicked, this, [this] { setup().skipOnboarding(); });

    auto* topRow = new QHBoxLayout;
    topRow->setSpacing(8);
    topRow->addWidget(stepLabel_, 0, Qt::AlignBaseline);
    topRow->addStretch(1);
    topRow->addWidget(skipSetup_, 0, Qt::AlignBaseline);

    auto* header = new QVBoxLayout;
    header->setSpacing(8);
    header->addLayout(topRow);
    if (showsAppIcon) {
        auto* icon = new AppIconImage(context.settings);
        icon->setFixedSize(64, 64);
        icon->setAccessibleName(QStringLiteral("Orrindel"));
        // The image reaches a little beyond the text edge, as its artwork has a margin.
        auto* iconRow = new QHBoxLayout;
        iconRow->setContentsMargins(-6, 0, 0, 0);
        iconRow->addWidget(icon);
        iconRow->addStretch(1);
        header->addLayout(iconRow);
    }
    kit::setTextStyle(title_, kit::TextStyle::title);
    title_->setWordWrap(true);
    title_->setAccessibleName(title);
    header->addWidget(title_);

    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    content_->setContentsMargins(0, 64, 0, 20);
    content_->setSpacing(20);
    content_->addLayout(header);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->addLayout(content_);
    innerLayout->addStretch(1);
    scroll_->setWidget(inner);
    scroll_->setWidgetResizable(true);
    // The page's wash shows through.
    inner->setAutoFillBackground(false);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own: moving the focus through the page scrolls it.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);

    auto* column = new QWidget;
    column->setMaximumWidth(520);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(scroll_, 1);
    columnLayout->addSpacing(20);
    columnLayout->addWidget(footer_);
    columnLayout->addSpacing(20);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(20, 0, 20, 0);
    outer->addStretch(0);
    outer->addWidget(column, 1);
    outer->addStretch(0);

    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, footer_, &OnboardingFooter::activatePrimary);
    }

    connect(&model(), &AppModel::changed, this, [this](AppModel::Field field) {
        if (field == AppModel::Field::backups)
            followBackups();
        scheduleRefresh();
    });
    connect(&model().sheets(), &SheetsModel::changed, this, &OnboardingPageLayout::scheduleRefresh);
    connect(&model().library(), &LibraryModel::changed, this,
            &OnboardingPageLayout::scheduleRefresh);
    connect(&model().selection(), &SelectionModel::changed, this,
            &OnboardingPageLayout::scheduleRefresh);
    connect(&setup(), &OnboardingModel::changed, this, &OnboardingPageLayout::scheduleRefresh);
    connect(&model().fileChangesArea(), &FileChangesModel::changed, this,
            &OnboardingPageLayout::scheduleRefresh);
    followBackups();
    updateHeader();
}

OnboardingModel& OnboardingPageLayout::setup() const {
    return context_.model.onboardingArea();
}

void OnboardingPageLayout::setTitle(const QString& title) {
    title_->setText(title);
    title_->setAccessibleName(title);
}

void OnboardingPageLayout::addContent(QWidget* item) {
    content_->addWidget(item);
}

void OnboardingPageLayout::addContent(QLayout* item) {
    content_->addLayout(item);
}

void OnboardingPageLayout::finishBuilding() {
    refreshNow();
    const OnboardingFooter::Config& config = footer_->config();
    if (!config.focusesPrimary)
        return;
    if (config.primary)
        kit::startingFocus(footer_->primaryButton());
    else if (config.showsBack)
        // Without its main button (another file holds kelto's place) the page starts on Back:
        // left to Qt, the keyboard would be nowhere, and Tab would go on to "Skip Setup".
        kit::startingFocus(footer_->backButton());
}

bool OnboardingPageLayout::focusNextPrevChild(bool next) {
    // Top to bottom: "Skip Setup" at the top right, the content, then the footer. Content that
    // a page adds or makes again joins the Tab order at its end; it goes back to its place first.
    kit::orderTabStops({skipSetup_, scroll_, footer_});
    return QWidget::focusNextPrevChild(next);
}

void OnboardingPageLayout::followBackups() {
    if (backups_ == model().backups())
        return;
    disconnect(backupsConnection_);
    backups_ = model().backups();
    if (backups_)
        backupsConnection_ = connect(backups_, &BackupController::changed, this,
                                     &OnboardingPageLayout::scheduleRefresh);
}

void OnboardingPageLayout::scheduleRefresh() {
    // Like a view update: after the model has finished the change that notified.
    if (refreshScheduled_)
        return;
    refreshScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        if (refreshScheduled_)
            refreshNow();
    });
}

void OnboardingPageLayout::refreshNow() {
    refreshScheduled_ = false;
    // The window's own focus, also while a sheet over it has the keyboard: the control it goes
    // back to when the sheet closes.
    QWidget* focused = window()->focusWidget();
    const QPointer<QWidget> before = focused && isAncestorOf(focused) ? focused : nullptr;
    updateHeader();
    refresh();
    // A control that went away with the focus (the project name field once the project is
    // made, "Everything's Here" once the wait has ended) hands it to the page's main button,
    // not to whatever comes next in the chain, which is "Skip Setup".
    if (before && !before->isVisible())
        focusPrimary();
}

void OnboardingPageLayout::focusPrimary() {
    QPushButton* primary = footer_->primaryButton();
    if (footer_->config().primary && primary->isVisibleTo(this) && primary->isEnabled())
        primary->setFocus(Qt::OtherFocusReason);
}

void OnboardingPageLayout::updateHeader() {
    const auto kind = setup().setupKind();
    const auto number = stepNumber(kind, setup().onboardingPage());
    const int steps = static_cast<int>(onboardingSteps(kind).size());
    stepLabel_->setText(QStringLiteral("Step %1 of %2").arg(number.value_or(1)).arg(steps));
    setShown(stepLabel_, bool(number));

    const bool skipUsable =
        setup().onboardingPage() != OnboardingPage::done && !setup().setupChoicePending();
    setShown(skipSetup_, skipUsable);
    skipSetup_->setEnabled(skipUsable);
}

} // namespace orrindel
