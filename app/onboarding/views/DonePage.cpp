/*
 * Closes setup with a grid of the steps and their states, a command to try and the button that
 * finishes onboarding. refresh() turns each step of the current setup kind into a Row through
 * rowFor() and joins the rows into a signature string. The grid is rebuilt when that signature
 * differs from the one last shown, while the command is set on each refresh. rows_ keeps the texts
 * of the grid for rows().
 */
#include "app/onboarding/views/DonePage.h"

#include "app/common/StatusLabel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/CommandBox.h"
#include "app/onboarding/views/PageText.h"
#include "app/onboarding/views/StepStatusLine.h"

#include "kit/TextTone.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orrindel {

namespace {

struct Row {
    QString title;
    QString state;
    // None: skipped.
    std::optional<StepStatusLine::Kind> kind;
};

// The order of the tests decides. Done wins; an unfinished wait is shown as waiting, not skipped;
// a key still being read comes before its problem. With the backup key absent, a problem is passed
// over and the row reads "Skipped"; with it unconfirmed, the same problem is shown.
Row rowFor(const OnboardingProgress& progress, OnboardingStep step) {
    const auto title = stepSummaryTitle(progress.setupKind, step);
    Row row{QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())), {}, {}};
    using Kind = StepStatusLine::Kind;
    if (progress.isDone(step)) {
        row.state = QStringLiteral("Done");
        row.kind = Kind::done;
    } else if (step == OnboardingStep::waitForSecrets) {
        row.state = QStringLiteral("Waiting");
        row.kind = Kind::open;
    } else if (step == OnboardingStep::backups && progress.keyState == BackupKeyState::reading) {
        // Neither done nor skipped until the keyring answers.
        row.state = QStringLiteral("Checking\u2026");
        row.kind = Kind::open;
    } else if (auto problem = progress.backupsStepProblem();
               step == OnboardingStep::backups && progress.keyState != BackupKeyState::absent &&
               problem) {
        row.state = QString::fromStdString(*problem);
        row.kind = Kind::problem;
    } else {
        row.state = QStringLiteral("Skipped");
    }
    return row;
}

QWidget* skippedLabel(const QString& text) {
    auto* label =
        new StatusLabel(text, QStringLiteral("minus.circle"), StatusLabel::secondaryTint());
    kit::setTone(label->label(), kit::Tone::secondary);
    return label;
}

} // namespace

// gridLayout_ is built on grid_, which must therefore stay declared before it. The footer is set
// once here, as nothing in it depends on progress.
DonePage::DonePage(const OnboardingContext& context, QWidget* parent)
    : OnboardingPageLayout(context, QStringLiteral("You're Set Up"), false, parent),
      grid_(new QWidget), gridLayout_(new QGridLayout(grid_)),
      command_(new CommandBox(QString::fromStdString(setup().onboardingListCommand()))) {
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setHorizontalSpacing(20);
    gridLayout_->setVerticalSpacing(8);
    gridLayout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    addContent(grid_);
    auto* tryIt = new QVBoxLayout;
    tryIt->setSpacing(8);
    tryIt->addWidget(
        fixedText(QStringLiteral("Try it in a terminal. This lists names only, never values:")));
    tryIt->addWidget(command_);
    addContent(tryIt);
    addContent(fixedText(
        QStringLiteral("You can find these steps again in the Setup menu and in Settings."),
        PageTextStyle::secondary));
    footer()->set({
        .primary = OnboardingFooter::Action{QStringLiteral("Open Orrindel"),
                                            [this] { setup().finishOnboarding(); }},
        .focusesPrimary = true,
    });
    finishBuilding();
}

std::vector<std::pair<QString, QString>> DonePage::rows() const {
    return rows_;
}

void DonePage::refresh() {
    const OnboardingProgress progress = setup().onboardingProgress();
    std::vector<Row> rows;
    QString signature;
    for (OnboardingStep step : onboardingSteps(progress.setupKind)) {
        rows.push_back(rowFor(progress, step));
        // The kind is part of the signature, with -1 for a skipped row, so a row whose text stays
        // the same but whose kind changes is still redrawn.
        signature += rows.back().title + u'\n' + rows.back().state + u'\n' +
                     QString::number(rows.back().kind ? int(*rows.back().kind) : -1) + u'\n';
    }
    // Comes before the early return, so a changed command shows even when the rows are the same.
    command_->setCommand(QString::fromStdString(setup().onboardingListCommand()));
    if (signature == shownSignature_)
        return;
    shownSignature_ = signature;
    rows_.clear();
    // Layout items don't own their widgets, so each widget is deleted along with its item.
    while (QLayoutItem* item = gridLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int index = 0;
    for (const Row& row : rows) {
        rows_.emplace_back(row.title, row.state);
        gridLayout_->addWidget(gridTitle(row.title), index, 0, Qt::AlignLeft | Qt::AlignTop);
        QWidget* state = row.kind ? static_cast<QWidget*>(new StepStatusLine(row.state, *row.kind))
                                  : skippedLabel(row.state);
        gridLayout_->addWidget(state, index, 1, Qt::AlignTop);
        ++index;
    }
    gridLayout_->setColumnStretch(1, 1);
}

} // namespace orrindel
