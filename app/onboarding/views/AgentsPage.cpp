/*
 * Shows the agents found and offers to add instructions to them or copy a prompt. The constructor
 * builds the widgets once, and refresh then derives the footer, grid, buttons and status line from
 * a single progress snapshot. The actions do not touch the widgets; they change things through the
 * model and ask for a new snapshot.
 */
#include "app/onboarding/views/AgentsPage.h"

#include "app/application/AppModel.h"
#include "app/common/StatusLabel.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/model/DisplayPath.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/PageText.h"
#include "app/onboarding/views/StepStatusLine.h"
#include "kit/CorvoButtonStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace orrindel {

namespace {

// The new widget has no parent yet; fillGrid hands it to the grid layout, which puts it under
// grid_. home matters only for the unreadable case.
QWidget* agentState(const OnboardingAgent& agent, const std::filesystem::path& home) {
    using Kind = StepStatusLine::Kind;
    const auto& value = agent.status.value;
    if (std::holds_alternative<AgentInstructionStatus::Current>(value))
        return new StepStatusLine(QStringLiteral("Up to date"), Kind::done);
    if (std::holds_alternative<AgentInstructionStatus::Outdated>(value))
        return new StepStatusLine(QStringLiteral("Instructions out of date"), Kind::problem);
    if (std::holds_alternative<AgentInstructionStatus::Missing>(value))
        return new StepStatusLine(QStringLiteral("Not added"), Kind::open);
    // std::get throws if the variant holds anything else, so a further status needs its own branch
    // above this line.
    const auto& unreadable = std::get<AgentInstructionStatus::Unreadable>(value);
    return new StatusLabel(QStringLiteral("Couldn't read %1: %2")
                               .arg(QString::fromStdString(displayPathInHome(agent.file, home)),
                                    QString::fromStdString(unreadable.reason)),
                           QStringLiteral("xmark.octagon.fill"));
}

bool isCurrent(const OnboardingAgent& agent) {
    return std::holds_alternative<AgentInstructionStatus::Current>(agent.status.value);
}

} // namespace

// Members are initialised in the order the class declares them. grid_ has to stay declared before
// gridLayout_, which is built on it.
AgentsPage::AgentsPage(const OnboardingContext& context, QWidget* parent)
    : OnboardingPageLayout(context, QStringLiteral("Tell Your Agents"), false, parent),
      grid_(new QWidget), gridLayout_(new QGridLayout(grid_)),
      noAgents_(fixedText(QStringLiteral(
          "No supported agent was found. Orrindel can add its instructions to Claude Code, "
          "Codex, Gemini CLI and Antigravity. For any other agent, copy the setup prompt and "
          "paste it into the agent's chat."))),
      buttons_(new QWidget),
      add_(kit::CorvoButtonStyle::make(QStringLiteral("Add to My Agents"),
                                       kit::CorvoButtonStyle::Role::secondary)),
      copy_(kit::CorvoButtonStyle::make(QStringLiteral("Copy Setup Prompt"),
                                        kit::CorvoButtonStyle::Role::secondary)),
      status_(new StepStatusLine(QString(), StepStatusLine::Kind::open)) {
    addContent(fixedText(QStringLiteral(
        "Orrindel adds a short section to each agent's global instructions, so it runs commands "
        "through `kelto` and never looks up secret values. You see every change before it is "
        "saved.")));
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setHorizontalSpacing(20);
    gridLayout_->setVerticalSpacing(8);
    gridLayout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    addContent(grid_);
    addContent(noAgents_);

    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(add_);
    row->addWidget(copy_);
    row->addStretch(1);
    // In a dialog, an auto-default button can become the one Enter presses once it has focus.
    // Switching that off keeps both buttons out of that role.
    add_->setAutoDefault(false);
    copy_->setAutoDefault(false);
    connect(add_, &QPushButton::clicked, this, [this] { addToAgents(); });
    connect(copy_, &QPushButton::clicked, this, [this] { copyPrompt(); });
    addContent(buttons_);
    addContent(status_);
    finishBuilding();
}

// The flag is set only when the copy reports success, since it alone completes the step when no
// agent was found. The snapshot is refreshed either way.
void AgentsPage::copyPrompt() {
    if (model().fileChangesArea().copySetupPrompt())
        setup().setOnboardingSetupPromptCopied(true);
    setup().refreshOnboardingSnapshot();
}

// Nothing is marked as done here; whether an agent is up to date is read from the progress at the
// next refresh.
void AgentsPage::addToAgents() {
    model().fileChangesArea().addAgentInstructions(model().home());
    setup().refreshOnboardingSnapshot();
}

// Rebuilds the rows only when a name, file or status differs from what is shown, so other
// refreshes keep the existing widgets. shownAgents_ starts without a value, which differs even
// from an empty list, so the first call always gets past the check.
void AgentsPage::fillGrid(const std::vector<OnboardingAgent>& agents) {
    if (shownAgents_ == agents)
        return;
    shownAgents_ = agents;
    // takeAt passes ownership of the item to the caller and returns null once the layout is empty.
    // Deleting the item does not delete its widget, so each needs its own delete.
    while (QLayoutItem* item = gridLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int row = 0;
    for (const auto& agent : agents) {
        gridLayout_->addWidget(gridTitle(QString::fromStdString(agent.name)), row, 0,
                               Qt::AlignLeft | Qt::AlignTop);
        gridLayout_->addWidget(agentState(agent, model().home()), row, 1, Qt::AlignTop);
        ++row;
    }
    // The state column takes the spare width, so the names keep to the width they need.
    gridLayout_->setColumnStretch(1, 1);
}

void AgentsPage::refresh() {
    const OnboardingProgress progress = setup().onboardingProgress();
    const auto& agents = progress.agents;
    // With agents found, this means every one is current; with none, that the prompt was copied.
    const bool done = progress.isDone(OnboardingStep::agents);

    OnboardingFooter::Config config{
        .showsBack = true, .showsSkipStep = true, .focusesPrimary = true};
    // The primary button carries the action still needed and turns into Continue once the step is
    // done. The step can be skipped in each case.
    if (done)
        config.primary = OnboardingFooter::Action{QStringLiteral("Continue"),
                                                  [this] { setup().nextOnboardingPage(); }};
    else if (agents.empty())
        config.primary =
            OnboardingFooter::Action{QStringLiteral("Copy Setup Prompt"), [this] { copyPrompt(); }};
    else
        config.primary =
            OnboardingFooter::Action{QStringLiteral("Add to My Agents"), [this] { addToAgents(); }};
    footer()->set(std::move(config));

    fillGrid(agents);
    grid_->setVisible(!agents.empty());
    noAgents_->setVisible(agents.empty());
    // With no agents, the row stays hidden while the footer itself offers the copy. Once the
    // prompt is copied the footer says Continue, and the row appears so that it can be copied
    // again.
    buttons_->setVisible(!agents.empty() || progress.promptCopied);
    // Until the step is done, the footer's primary button already offers this action, so showing
    // it here would double it.
    add_->setVisible(!agents.empty() && done);

    using Kind = StepStatusLine::Kind;
    if (done && !agents.empty()) {
        status_->setLine(QStringLiteral("Done"), Kind::done);
    } else if (done) {
        status_->setLine(QStringLiteral("Instructions copied"), Kind::done);
    } else if (agents.empty()) {
        status_->setLine(QStringLiteral("Setup prompt not copied yet"), Kind::open);
    } else {
        // With three agents of which one is current, one outdated and one missing, the line reads
        // "1 of 3 agents up to date". The two numbers are never equal here, as that would have
        // made the step done.
        const auto current = std::count_if(agents.begin(), agents.end(), isCurrent);
        status_->setLine(
            QStringLiteral("%1 of %2 agents up to date").arg(current).arg(agents.size()),
            Kind::open);
    }
}

} // namespace orrindel
