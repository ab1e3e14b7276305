/*
 * Lists the setup steps still open, with a control for a step's next action where it has one.
 * Changes in the models lead to scheduleRefresh(), which puts a request to refreshLater_.
 * refresh() shows or hides the section and compares the wanted pairs of step and action with
 * built_; rebuild() replaces the row widgets when they differ, and updateRow() then sets title,
 * tooltip and enabled state on the rows in place. The closing of a sheet also renews the
 * onboarding snapshot.
 */
#include "app/onboarding/views/GetStartedSection.h"

#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/common/OpenBackupSettingsButton.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/HoverTip.h"
#include "kit/PlainButton.h"
#include "kit/SemanticColor.h"
#include "kit/SymbolView.h"
#include "kit/TextTone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrindel {

namespace {

QString symbolOf(OnboardingStep step) {
    switch (step) {
    case OnboardingStep::kelto:
        return QStringLiteral("terminal");
    case OnboardingStep::agents:
        return QStringLiteral("sparkles");
    case OnboardingStep::secrets:
        return QStringLiteral("key");
    case OnboardingStep::waitForSecrets:
        return QStringLiteral("icloud.and.arrow.down");
    case OnboardingStep::backups:
        return QStringLiteral("clock.arrow.circlepath");
    }
    return {};
}

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// The backups row's problem; none for every other row.
std::optional<std::string> rowProblem(const OnboardingProgress& progress, OnboardingStep step) {
    // Without a key the row keeps its ordinary title, even if the step reports a problem.
    if (step != OnboardingStep::backups || progress.keyState == BackupKeyState::absent)
        return std::nullopt;
    return progress.backupsStepProblem();
}

void makeSmall(QPushButton* button) {
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() - 1);
    button->setFont(font);
    button->setAutoDefault(false);
}

} // namespace

QString GetStartedSection::actionTitle(ChecklistAction action) {
    switch (action) {
    case ChecklistAction::install:
        return QStringLiteral("Install");
    case ChecklistAction::addToAgents:
        return QStringLiteral("Add to Agents");
    case ChecklistAction::copySetupPrompt:
        return QStringLiteral("Copy Setup Prompt");
    case ChecklistAction::addSecret:
        return QStringLiteral("Add Secret");
    case ChecklistAction::turnOnBackups:
        return QStringLiteral("Turn On");
    case ChecklistAction::openBackupSettings:
        return QStringLiteral("Open Settings");
    case ChecklistAction::checkNow:
        return QStringLiteral("Check Now");
    case ChecklistAction::enterBackupPassword:
        return QStringLiteral("Enter Backup Password");
    }
    return {};
}

GetStartedSection::GetStartedSection(AppModel& model, std::function<void()> openSettings,
                                     QWidget* parent)
    : QWidget(parent), model_(model), openSettings_(std::move(openSettings)),
      hide_(new kit::PlainButton(QStringLiteral("Hide"))), rowsLayout_(new QVBoxLayout) {
    setAccessibleName(QStringLiteral("Get Started"));
    auto* heading = new QLabel(QStringLiteral("Get Started"));
    kit::setTextStyle(heading, kit::TextStyle::subheadline, QFont::DemiBold);
    kit::setTone(heading, kit::Tone::secondary);
    // "Hide" on screen; a screen reader hears what it hides.
    kit::HoverTip::set(hide_, QStringLiteral("Hide Get Started"));
    hide_->setAccessibleName(QStringLiteral("Hide Get Started"));
    connect(hide_, &QPushButton::clicked, this,
            [this] { model_.onboardingArea().setOnboardingChecklistHidden(true); });
    auto* header = new QHBoxLayout;
    header->addWidget(heading);
    header->addStretch(1);
    header->addWidget(hide_);
    header->addSpacing(18);

    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 0, 8);
    layout->setSpacing(4);
    layout->addLayout(header);
    layout->addLayout(rowsLayout_);

    // Read before the signals are connected, so a sheet already open at this point is noticed when
    // it closes.
    sheetWasOpen_ = model_.hasSheetOpen();
    // A step finished inside a sheet drops out as soon as the sheet has closed.
    auto followSheets = [this] {
        const bool open = model_.hasSheetOpen();
        // Acts on the change from open to closed: with true before and false now the snapshot is
        // renewed once, and the next call finds false and false.
        if (sheetWasOpen_ && !open)
            model_.onboardingArea().refreshOnboardingSnapshot();
        sheetWasOpen_ = open;
        scheduleRefresh();
    };
    connect(&model_, &AppModel::changed, this, [this, followSheets](AppModel::Field field) {
        if (field == AppModel::Field::backups)
            followBackups();
        followSheets();
    });
    connect(&model_.sheets(), &SheetsModel::changed, this, followSheets);
    connect(&model_.library(), &LibraryModel::changed, this, followSheets);
    connect(&model_.selection(), &SelectionModel::changed, this, followSheets);
    // Goes straight to scheduleRefresh(), so the onboarding model's own signal doesn't run the
    // sheet check, which itself calls back into that model.
    connect(&model_.onboardingArea(), &OnboardingModel::changed, this,
            &GetStartedSection::scheduleRefresh);
    connect(&model_.fileChangesArea(), &FileChangesModel::changed, this, followSheets);
    // The controller present now is connected by hand; later ones are picked up through
    // Field::backups.
    followBackups();
    refresh();
}

void GetStartedSection::setOpenSettings(std::function<void()> openSettings) {
    openSettings_ = std::move(openSettings);
    // OpenBackupSettingsButton is given the function when it is made, so existing rows must be
    // rebuilt. With built_ empty, the next refresh that shows open steps does that, even if the
    // section is hidden now.
    built_.clear();
    refresh();
}

// Reads the labels, so a backups row with a problem gives "Backups Need Attention". While the
// section is hidden these are the rows last built, as refresh() returns before touching them.
std::vector<QString> GetStartedSection::titles() const {
    std::vector<QString> titles;
    for (const Row& row : rows_)
        titles.push_back(row.title->text());
    return titles;
}

// The model can exchange its controller or have none. The old connection is dropped first, so that
// a former controller no longer causes refreshes.
void GetStartedSection::followBackups() {
    if (backups_ == model_.backups())
        return;
    disconnect(backupsConnection_);
    backups_ = model_.backups();
    if (backups_)
        backupsConnection_ = connect(backups_, &BackupController::changed, this,
                                     &GetStartedSection::scheduleRefresh);
}

// Model signals come here rather than to refresh(), since one may be sent while a row's button is
// still handling its click. A rebuild inside that click would delete the button under its own
// signal.
void GetStartedSection::scheduleRefresh() {
    refreshLater_.request();
}

void GetStartedSection::refresh() {
    const bool shown = model_.onboardingArea().showsGetStartedChecklist();
    setVisible(shown);
    if (!shown)
        return;
    const OnboardingProgress progress = model_.onboardingArea().onboardingProgress();
    const std::vector<OnboardingStep> steps = progress.openSteps();
    // The action counts as well as the step: when backups go from turnOnBackups to
    // openBackupSettings, the step stays the same but the row needs another kind of button.
    std::vector<std::pair<OnboardingStep, std::optional<ChecklistAction>>> wanted;
    for (OnboardingStep step : steps)
        wanted.emplace_back(step, model_.onboardingArea().checklistAction(step));
    if (wanted != built_)
        rebuild(steps);
    for (Row& row : rows_)
        updateRow(row);
}

void GetStartedSection::rebuild(const std::vector<OnboardingStep>& steps) {
    built_.clear();
    // Deleting a row's widget deletes its label and control and takes it out of rowsLayout_.
    for (Row& row : rows_)
        delete row.row;
    rows_.clear();
    for (OnboardingStep step : steps) {
        const auto action = model_.onboardingArea().checklistAction(step);
        built_.emplace_back(step, action);
        auto* widget = new QWidget;
        auto* symbol = new kit::SymbolView(symbolOf(step), 16, [](const QWidget* w) {
            return kit::SemanticColor::secondary(w->palette());
        });
        auto* title = new QLabel;
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        // Stays null for a step that has neither an action nor the note below; updateRow() copes
        // with that.
        QWidget* control = nullptr;
        if (action == ChecklistAction::openBackupSettings) {
            auto* button = new OpenBackupSettingsButton(model_, openSettings_);
            makeSmall(button);
            control = button;
        } else if (action) {
            auto* button = kit::CorvoButtonStyle::make(actionTitle(*action),
                                                       kit::CorvoButtonStyle::Role::secondary);
            makeSmall(button);
            connect(button, &QPushButton::clicked, this,
                    [this, action] { model_.onboardingArea().performChecklistAction(*action); });
            control = button;
        } else if (step == OnboardingStep::kelto) {
            auto* note = new QLabel(QStringLiteral("Another file is there"));
            kit::setTone(note, kit::Tone::secondary);
            note->setToolTip(QString::fromStdString(model_.onboardingArea().commandLinkProblem()));
            control = note;
        }
        auto* stack = new QVBoxLayout;
        stack->setSpacing(4);
        stack->addWidget(title);
        if (control)
            stack->addWidget(control, 0, Qt::AlignLeft);
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(0, 4, 8, 4);
        row->setSpacing(8);
        row->addWidget(symbol, 0, Qt::AlignTop);
        row->addLayout(stack, 1);
        rowsLayout_->addWidget(widget);
        rows_.push_back(Row{step, widget, title, control});
    }
}

void GetStartedSection::updateRow(Row& row) {
    const OnboardingProgress progress = model_.onboardingArea().onboardingProgress();
    const auto problem = rowProblem(progress, row.step);
    row.title->setText(problem ? QStringLiteral("Backups Need Attention")
                               : text(stepTitle(progress.setupKind, row.step)));
    row.row->setToolTip(problem ? QString::fromStdString(*problem) : QString());

    // The cast gives null for a row without a control and for the note, which have nothing to
    // enable. OpenBackupSettingsButton is left alone, so neither open work nor a pause disables it
    // here.
    auto* button = qobject_cast<QPushButton*>(row.control);
    if (!button || qobject_cast<OpenBackupSettingsButton*>(button))
        return;
    const auto action = model_.onboardingArea().checklistAction(row.step);
    bool enabled = !model_.hasOpenWork();
    // A pause blocks the two actions named here: with no open work, Install stays enabled while
    // Add Secret is disabled.
    if (action == ChecklistAction::addSecret || action == ChecklistAction::turnOnBackups)
        enabled = enabled && !model_.changesArePaused();
    button->setEnabled(enabled);
}

} // namespace orrindel
