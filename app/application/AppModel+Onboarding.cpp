#include "app/application/AppModel.h"

#include "app/deleting/DeletionModel.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportModel.h"

#include "core/tool/CommandInstaller.h"

#include <QCoreApplication>

#include <algorithm>
#include <system_error>

namespace orrindel {

namespace {

QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const QString kStateKey = QStringLiteral("onboardingState");
const QString kProjectKey = QStringLiteral("onboardingProject");
const QString kChecklistHiddenKey = QStringLiteral("onboardingChecklistHidden");
const QString kPromptCopiedKey = QStringLiteral("onboardingSetupPromptCopied");
const QString kAskedAgainKey = QStringLiteral("onboardingAskedAgain");
const QString kLinkDestinationKey = QStringLiteral("keltoLinkDestination");

} // namespace

// The onboarding keys read at construction, before "setupKind" and "awaitingSync".
void AppModel::readStoredOnboarding() {
    if (auto state = defaults_->text(kStateKey))
        onboardingState_ = onboardingStateFromRaw(state->toStdString());
    onboardingChecklistHidden_ = defaults_->boolean(kChecklistHiddenKey);
    onboardingSetupPromptCopied_ = defaults_->boolean(kPromptCopiedKey);
    if (auto project = defaults_->text(kProjectKey))
        onboardingProject_ = project->toStdString();
}

void AppModel::setOnboardingState(std::optional<OnboardingState> value) {
    assign(Field::onboardingState, onboardingState_, value);
    defaults_->setOptionalText(kStateKey,
                               value ? std::optional(qText(rawValue(*value))) : std::nullopt);
}

void AppModel::setOnboardingAskedAgain(bool value) {
    assign(Field::onboardingAskedAgain, onboardingAskedAgain_, value);
    defaults_->setBoolean(kAskedAgainKey, value);
}

void AppModel::setOnboardingProject(std::optional<std::string> value) {
    assign(Field::onboardingProject, onboardingProject_, value);
    defaults_->setOptionalText(kProjectKey, value ? std::optional(QString::fromStdString(*value))
                                                  : std::nullopt);
}

void AppModel::setOnboardingChecklistHidden(bool value) {
    assign(Field::onboardingChecklistHidden, onboardingChecklistHidden_, value);
    defaults_->setBoolean(kChecklistHiddenKey, value);
}

void AppModel::setOnboardingSetupPromptCopied(bool value) {
    assign(Field::onboardingSetupPromptCopied, onboardingSetupPromptCopied_, value);
    defaults_->setBoolean(kPromptCopiedKey, value);
}

bool AppModel::hasSheetOpen() const {
    return showingAddSecret_ || importArea_->showingImport() || showingNewProject_ ||
           showingTurnOnBackups_ || showingConfirmBackupPassword_ || hasFileReviewOpen() ||
           !sheetsOverDetail_.empty() || exportArea_->pendingExport().has_value();
}

bool AppModel::hasOpenWork() const {
    return detailHasUnsavedChanges_ || orphanedSummary_ || !typedInputSheets_.empty() ||
           hasSheetOpen();
}

// Pending moves, exports and restore conflicts join this test as those flows arrive.
bool AppModel::hasPendingDecision() const {
    return showingNewProject_ || deletionArea_->pendingDelete() || pendingNavigation_ ||
           exportArea_->pendingExport() || exportArea_->pendingExampleReplace();
}

// A computer that never ran setup, never had the command installed and never had a file
// changed by the application.
bool AppModel::isFreshMac() const {
    if (defaults_->contains(kStateKey) || defaults_->contains(kLinkDestinationKey))
        return false;
    try {
        return history_.entries().empty();
    } catch (...) {
        // A File History that can't be listed proves nothing.
        return true;
    }
}

void AppModel::decideOnboarding(bool loadFailed) {
    if (loadFailed || onboardingDecided_ || hasOpenWork())
        return;
    if (!onboardingState_) {
        if (storeIsEmpty() || (!setupKind_ && isFreshMac())) {
            setOnboardingState(OnboardingState::inProgress);
            setOnboardingAskedAgain(false);
            presentOnboarding();
        } else {
            setOnboardingState(OnboardingState::notNeeded);
        }
    } else if (*onboardingState_ == OnboardingState::inProgress) {
        if (onboardingProject_ && !isListedProject(*onboardingProject_))
            setOnboardingProject(std::nullopt);
        presentOnboarding();
    }
    onboardingDecided_ = true;
}

void AppModel::presentOnboarding() {
    setSelectedSecretIDs({});
    setOnboardingPage(OnboardingPage::welcome);
    setOnboardingProjectName("my-project");
    setShowsOnboarding(true);
}

void AppModel::restartOnboarding() {
    // A waiting restore conflict must block this too, once restores can clash.
    if (showsOnboarding_ || hasOpenWork())
        return;
    setOnboardingState(OnboardingState::inProgress);
    setOnboardingChecklistHidden(false);
    setOnboardingProject(std::nullopt);
    setOnboardingAskedAgain(true);
    refreshOnboardingSnapshot();
    presentOnboarding();
}

void AppModel::skipOnboarding() {
    if (setupChoicePending())
        return;
    endOnboarding(OnboardingState::skipped);
}

void AppModel::finishOnboarding() {
    endOnboarding(OnboardingState::finished);
}

void AppModel::endOnboarding(OnboardingState state) {
    setOnboardingState(state);
    setOnboardingProject(std::nullopt);
    setOnboardingAskedAgain(false);
    setShowsOnboarding(false);
}

void AppModel::nextOnboardingPage() {
    auto next = nextPage(setupKind_, onboardingPage_);
    if (!next)
        return;
    setOnboardingPage(*next);
    refreshOnboardingSnapshot();
}

void AppModel::previousOnboardingPage() {
    auto previous = previousPage(setupKind_, onboardingPage_);
    if (!previous)
        return;
    setOnboardingPage(*previous);
    refreshOnboardingSnapshot();
}

bool AppModel::createOnboardingProject() {
    const bool created = createProject(onboardingProjectName_);
    if (created)
        setOnboardingProject(selectedProject_);
    refreshOnboardingSnapshot();
    return created;
}

std::optional<std::string> AppModel::validOnboardingProject() const {
    if (onboardingProject_ && isListedProject(*onboardingProject_))
        return onboardingProject_;
    return std::nullopt;
}

void AppModel::addSecretFromOnboarding() {
    if (selectOnboardingProjectForSheet())
        setShowingAddSecret(true);
}

void AppModel::importFromOnboarding() {
    if (selectOnboardingProjectForSheet())
        importArea_->setShowingImport(true);
}

bool AppModel::selectOnboardingProjectForSheet() {
    if (refuseWhilePaused())
        return false;
    auto project = validOnboardingProject();
    if (!project || hasOpenWork())
        return false;
    setSelectedProject(*project);
    return true;
}

std::string AppModel::onboardingListCommand() const {
    for (const auto& name : projects_) {
        auto count = countsByProject_.find(name);
        if (count != countsByProject_.end() && count->second > 0)
            return "kelto list " + name;
    }
    return "kelto list";
}

std::string AppModel::commandLinkProblem() const {
    const std::filesystem::path link = home_ / ".local/bin/kelto";
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(link, error))) {
        auto destination = std::filesystem::read_symlink(link, error);
        if (!error)
            return CommandInstaller::InstallError::foreignLink(link.string(), destination.string())
                .what();
    }
    return CommandInstaller::InstallError::occupied(link.string()).what();
}

void AppModel::refreshOnboardingSnapshot() {
    const std::filesystem::path folder = home_ / ".local/bin";
    std::filesystem::path executable = "/";
    if (QCoreApplication::instance()) {
        const QString path = QCoreApplication::applicationFilePath();
        if (!path.isEmpty())
            executable = path.toStdString();
    }
    std::optional<std::string> destination;
    if (auto text = defaults_->text(kLinkDestinationKey))
        destination = text->toStdString();

    OnboardingProgress snapshot = onboardingSnapshot_;
    snapshot.kelto = CommandInstaller::linkStatus(folder, executable, destination);
    snapshot.agents.clear();
    for (const auto& agent : AgentInstructions::agents(home_))
        snapshot.agents.push_back({agent.name, agent.file, AgentInstructions::status(agent.file)});
    setOnboardingSnapshot(std::move(snapshot));
}

void AppModel::confirmArrivals() {
    if (!arrivalSummary())
        return;
    setAwaitingSync(false);
    refreshOnboardingSnapshot();
}

bool AppModel::isListedProject(const std::string& name) const {
    return std::find(projects_.begin(), projects_.end(), name) != projects_.end();
}

} // namespace orrindel
