/*
 * Shows the setup step for encrypted backups: turning them on, or entering the backup password on
 * an additional computer. refresh() reads the progress once and derives the page from that copy:
 * title, footer button, explanation with the current folder, and the lines under it. lines()
 * computes those lines without touching a widget, and showLines() rebuilds them when they differ
 * from the ones on screen. The footer's actions go on through the setup model or open a sheet.
 */
#include "app/onboarding/views/BackupsPage.h"

#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/backups/BackupFolders.h"
#include "app/common/OpenBackupSettingsButton.h"
#include "app/model/DisplayPath.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/PageText.h"
#include "app/onboarding/views/StepStatusLine.h"
#include "app/sheets/SheetsModel.h"
#include "kit/ElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orrindel {

namespace {

using Line = BackupsPage::Line;
using Type = BackupsPage::Line::Type;

bool isAdditional(const OnboardingProgress& progress) {
    return progress.setupKind == SetupKind::additionalComputer;
}

// A confirmed key is not enough: with a backup problem the step stays open, and lines() goes on to
// the cases below.
bool backupsDone(const OnboardingProgress& progress) {
    return progress.keyState == BackupKeyState::confirmed && !progress.backupProblem;
}

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

// There is no cloud drive here: the default folder is on this computer.
QString explanation(const std::filesystem::path& folder) {
    return QStringLiteral(
               "Orrindel keeps an encrypted copy of your secrets and Recently Deleted in "
               "%1, or another folder you choose. A new copy is made about a minute "
               "after each change while Orrindel is running.")
        .arg(QString::fromStdString(displayPath(folder)));
}

} // namespace

// Works through the cases in order, so each branch can rely on the ones before it. On an
// additional computer with the key absent and awaitingSync false, turnOnHere is true: the
// additional-computer branch is passed over, the key is absent, and the result is the same three
// lines a first computer gets.
std::vector<Line> BackupsPage::lines(const OnboardingProgress& progress) {
    if (backupsDone(progress))
        return {{Type::done, QStringLiteral("Done")}};
    std::vector<Line> lines;
    const auto problem = progress.backupsStepProblem();
    // No backup key ever reaches this computer from the other one: once the wait is over, backups
    // are turned on here with their own password, as on a first computer.
    const bool turnOnHere = progress.keyState == BackupKeyState::absent && !progress.awaitingSync;
    if (isAdditional(progress) && !turnOnHere) {
        switch (progress.keyState) {
        case BackupKeyState::absent:
            lines.push_back({Type::text, QStringLiteral("Once your secrets are here, you can "
                                                        "turn on backups on this computer.")});
            break;
        case BackupKeyState::unconfirmed:
            lines.push_back({Type::text, QStringLiteral("Backups are on from your other computer. "
                                                        "Enter your backup password once on this "
                                                        "computer.")});
            break;
        // Confirmed gets this far only with a backup problem, since backupsDone() took the rest.
        // These states have no text of their own, just the problem if there is one.
        case BackupKeyState::unreadable:
        case BackupKeyState::confirmed:
        case BackupKeyState::reading:
            break;
        }
        if (problem)
            lines.push_back({Type::problem, qText(*problem)});
        return lines;
    }
    // This is a first computer whose key is not absent, because the branch above returned for an
    // additional one. The list may stay empty, as for an unconfirmed key without a problem; the
    // page then shows just the explanation.
    if (progress.keyState != BackupKeyState::absent) {
        if (problem)
            lines.push_back({Type::problem, qText(*problem)});
        return lines;
    }
    lines.push_back({Type::text, QStringLiteral("The backup password can't be recovered. Save it "
                                                "in your password manager.")});
    lines.push_back({Type::open, QStringLiteral("Off")});
    lines.push_back({Type::secondaryText, QStringLiteral("Without backups, a secret deleted from "
                                                         "Recently Deleted can't be recovered.")});
    return lines;
}

BackupsPage::BackupsPage(const OnboardingContext& context, QWidget* parent)
    : OnboardingPageLayout(context, QString(), false, parent),
      explanation_(new kit::ElidedLabel(explanation(backupFolder()))), linesArea_(new QWidget),
      linesLayout_(new QVBoxLayout(linesArea_)) {
    // A folder's name too long for a line is shortened, whole in the tooltip and the accessible
    // name; the rest wraps.
    explanation_->wrapAtSpaces();
    addContent(explanation_);
    linesLayout_->setContentsMargins(0, 0, 0, 0);
    linesLayout_->setSpacing(8);
    addContent(linesArea_);
    finishBuilding();
}

std::filesystem::path BackupsPage::backupFolder() const {
    // The folder backups go to now: the one chosen when they were turned on or moved later.
    if (const BackupController* backups = model().backups())
        return backups->folder();
    return defaultBackupFolder();
}

// Tested at the click, as the state may have changed since refresh() set up the button.
// refuseWhilePaused() is not reached while other work is open.
void BackupsPage::turnOnBackups() {
    if (model().hasOpenWork() || model().refuseWhilePaused())
        return;
    model().sheets().setShowingTurnOnBackups(true);
}

void BackupsPage::enterBackupPassword() {
    if (model().hasOpenWork())
        return;
    model().sheets().setShowingConfirmBackupPassword(true);
}

void BackupsPage::refresh() {
    const OnboardingProgress progress = setup().onboardingProgress();
    const bool additional = isAdditional(progress);
    setTitle(additional ? QStringLiteral("Backups on This Computer")
                        : QStringLiteral("Turn On Backups"));

    OnboardingFooter::Config config{
        .showsBack = true, .showsSkipStep = true, .focusesPrimary = true};
    const OnboardingFooter::Action next{QStringLiteral("Continue"),
                                        [this] { setup().nextOnboardingPage(); }};
    const OnboardingFooter::Action turnOn{QStringLiteral("Turn On Backups"),
                                          [this] { turnOnBackups(); }};
    switch (progress.keyState) {
    case BackupKeyState::unconfirmed:
        config.primary = additional ? OnboardingFooter::Action{QStringLiteral("Enter Backup "
                                                                              "Password"),
                                                               [this] { enterBackupPassword(); }}
                                    : next;
        break;
    case BackupKeyState::absent:
        // An additional computer still waiting can just go on; a first computer, or one whose wait
        // is over, turns backups on. Keep this in step with turnOnHere in lines(), so that the
        // button matches the text.
        config.primary = additional && progress.awaitingSync ? next : turnOn;
        break;
    case BackupKeyState::unreadable:
    case BackupKeyState::confirmed:
    case BackupKeyState::reading:
        config.primary = next;
        break;
    }
    // The chosen action is recognized by its title, so that title must differ from the other two.
    // Reading config.primary relies on each case above having set it.
    if (config.primary->title == turnOn.title) {
        config.primaryDisabled = model().changesArePaused();
        config.primaryHelp = QStringLiteral("Paused until your secrets arrive");
    }
    footer()->set(std::move(config));

    const QString explained = explanation(backupFolder());
    if (explanation_->fullText() != explained)
        explanation_->setFullText(explained);
    showLines(lines(progress));
}

// linesBuilt_ tells the first call from a later one, which shown_ can't, as it starts out empty.
// Skipping an equal list keeps the widgets, and with them the keyboard focus on a problem's
// button.
void BackupsPage::showLines(std::vector<Line> lines) {
    if (linesBuilt_ && lines == shown_)
        return;
    linesBuilt_ = true;
    shown_ = std::move(lines);
    // takeAt() gives up the layout item but not its widget, so both are deleted here.
    while (QLayoutItem* item = linesLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Line& line : shown_) {
        switch (line.type) {
        case Type::text:
            linesLayout_->addWidget(dataText(line.text));
            break;
        case Type::secondaryText:
            linesLayout_->addWidget(dataText(line.text, PageTextStyle::secondary));
            break;
        case Type::open:
            linesLayout_->addWidget(new StepStatusLine(line.text, StepStatusLine::Kind::open));
            break;
        case Type::done:
            linesLayout_->addWidget(new StepStatusLine(line.text, StepStatusLine::Kind::done));
            break;
        // Status and button share one box, because the loop above clears the layout by each item's
        // widget. A nested layout added directly has no widget of its own, and its label and
        // button would stay behind.
        case Type::problem: {
            auto* box = new QWidget;
            auto* stack = new QVBoxLayout(box);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(8);
            stack->addWidget(new StepStatusLine(line.text, StepStatusLine::Kind::problem));
            auto* button = new OpenBackupSettingsButton(model(), context().openSettings);
            // Inside a QDialog a push button is auto-default unless told otherwise, and could take
            // Return from the footer's button.
            button->setAutoDefault(false);
            auto* row = new QHBoxLayout;
            row->addWidget(button);
            row->addStretch(1);
            stack->addLayout(row);
            linesLayout_->addWidget(box);
            break;
        }
        }
    }
}

} // namespace orrindel
