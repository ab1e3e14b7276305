/*
 * Builds the setup page for the kelto command link and redraws it from the link status the setup
 * model reports. The constructor lays out the content once; refresh() then picks the footer's
 * primary button, shows or hides the problem text and the page's own install button, and words the
 * status line. Both install buttons end in installCommand(), which hands the work to the file
 * changes model and then asks the setup model for a new snapshot. The page keeps no copy of the
 * status, so each redraw reads it again.
 */
#include "app/onboarding/views/KeltoPage.h"

#include "app/application/AppModel.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/CommandBox.h"
#include "app/onboarding/views/PageText.h"
#include "app/onboarding/views/StepStatusLine.h"
#include "kit/CorvoButtonStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace orrindel {

namespace {
const QString kExportLine = QStringLiteral("export PATH=\"$HOME/.local/bin:$PATH\"");
const QString kInstall = QStringLiteral("Install kelto Command");
} // namespace

KeltoPage::ShellHint KeltoPage::shellHint(const std::optional<std::string>& loginShell) {
    // Only the last part of the path counts, so "/bin/zsh" and "/usr/local/bin/zsh" both give
    // "zsh". Without a login shell the name is empty, matches none of the cases and ends at the
    // general hint.
    const std::string name =
        loginShell ? std::filesystem::path(*loginShell).filename().string() : std::string();
    const QString start = QStringLiteral("If a new terminal says command not found, ");
    if (name == "zsh")
        return {start + QStringLiteral("add this line to `~/.zshrc`:"), kExportLine};
    // Terminals start bash as a non-login shell, which reads ~/.bashrc only.
    if (name == "bash")
        return {start + QStringLiteral("add this line to `~/.bashrc`:"), kExportLine};
    // fish does not use the export line: fish_add_path stores the directory itself, so running it
    // once is enough and no setup file has to be edited.
    if (name == "fish")
        return {start + QStringLiteral("run this once:"),
                QStringLiteral("fish_add_path ~/.local/bin")};
    return {start + QStringLiteral("add this line to your shell's setup file:"), kExportLine};
}

KeltoPage::KeltoPage(const OnboardingContext& context, QWidget* parent)
    : OnboardingPageLayout(context, QStringLiteral("Install kelto"), false, parent),
      problem_(dataText(QString(), PageTextStyle::secondary)),
      install_(kit::CorvoButtonStyle::make(kInstall, kit::CorvoButtonStyle::Role::secondary)),
      status_(new StepStatusLine(QString(), StepStatusLine::Kind::open)) {
    addContent(fixedText(QStringLiteral(
        "`kelto` is a command in `~/.local/bin` that runs another command with a project's "
        "secrets. Installing it links it to this copy of Orrindel.")));
    problem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addContent(problem_);

    // Worked out once while building; refresh() leaves the hint and the command as they are.
    const ShellHint hint = shellHint(setup().loginShell());
    auto* shellBlock = new QVBoxLayout;
    shellBlock->setSpacing(8);
    hint_ = fixedText(hint.hint);
    command_ = new CommandBox(hint.command);
    shellBlock->addWidget(hint_);
    shellBlock->addWidget(command_);
    addContent(shellBlock);

    install_->setAutoDefault(false);
    connect(install_, &QPushButton::clicked, this, [this] { installCommand(); });
    auto* installRow = new QHBoxLayout;
    installRow->addWidget(install_);
    installRow->addStretch(1);
    addContent(installRow);
    addContent(status_);
    addContent(fixedText(QStringLiteral("Tip: call kelto from your package.json scripts, like "
                                        "`\"dev\": \"kelto my-app next dev\"`, and the dev server "
                                        "gets its keys without a .env."),
                         PageTextStyle::caption));
    // Has to come last: it runs refresh(), which uses the labels and buttons made above, and then
    // gives the footer's button the starting focus.
    finishBuilding();
}

void KeltoPage::installCommand() {
    model().fileChangesArea().installCommand(model().home(), setup().loginShell());
    setup().refreshOnboardingSnapshot();
}

void KeltoPage::refresh() {
    const CommandLinkStatus status = setup().onboardingProgress().kelto;
    OnboardingFooter::Config config{
        .showsBack = true, .showsSkipStep = true, .focusesPrimary = true};
    // A running PATH check wins over the link status. Its action is empty, so the button shows
    // progress and a click on it does nothing.
    if (model().fileChangesArea().checkingShellPath())
        config.primary = OnboardingFooter::Action{QStringLiteral("Checking Your PATH\u2026"), {}};
    else if (status == CommandLinkStatus::installed)
        config.primary = OnboardingFooter::Action{QStringLiteral("Continue"),
                                                  [this] { setup().nextOnboardingPage(); }};
    else if (status != CommandLinkStatus::occupied)
        config.primary = OnboardingFooter::Action{kInstall, [this] { installCommand(); }};
    // For an occupied place with no check running, no branch above sets a primary action. The
    // footer then hides that button and leaves Back and Skip This Step.
    footer()->set(std::move(config));

    const bool occupied = status == CommandLinkStatus::occupied;
    problem_->setVisible(occupied);
    if (occupied)
        problem_->setText(QString::fromStdString(setup().commandLinkProblem()));
    // Offers installing again once the link is there and the footer has moved on to Continue.
    // Before that, the footer's own button installs.
    install_->setVisible(status == CommandLinkStatus::installed);
    install_->setEnabled(!model().hasSheetOpen());

    switch (status) {
    case CommandLinkStatus::installed:
        status_->setLine(QStringLiteral("Done"), StepStatusLine::Kind::done);
        break;
    case CommandLinkStatus::notInstalled:
        status_->setLine(QStringLiteral("Not installed"), StepStatusLine::Kind::open);
        break;
    case CommandLinkStatus::needsRepair:
        status_->setLine(QStringLiteral("Needs repair"), StepStatusLine::Kind::problem);
        break;
    case CommandLinkStatus::occupied:
        status_->setLine(QStringLiteral("Another file is there"), StepStatusLine::Kind::problem);
        break;
    }
}

} // namespace orrindel
