/*
 * Runs guided setup from the first decision to its end and keeps its state in the settings store.
 * After a load, decideOnboarding starts setup, resumes it or records that it isn't needed; the
 * page methods then move through it, and skipping or finishing goes through endOnboarding. The
 * setters pass through assign, which emits signals only on a real change. Snapshot refreshes
 * follow page turns and project creation, so the views see the current command link and agent
 * files.
 */
#include "app/onboarding/OnboardingModel.h"

#include "app/model/SettingsStore.h"
#include "app/onboarding/OnboardingHost.h"
#include "core/files/FileHistory.h"
#include "core/tool/CommandInstaller.h"

#include <QCoreApplication>

#include <algorithm>
#include <system_error>

namespace orrindel {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const QString kStateKey = QStringLiteral("onboardingState");
const QString kProjectKey = QStringLiteral("onboardingProject");
const QString kChecklistHiddenKey = QStringLiteral("onboardingChecklistHidden");
const QString kPromptCopiedKey = QStringLiteral("onboardingSetupPromptCopied");
const QString kAskedAgainKey = QStringLiteral("onboardingAskedAgain");
// This key and the next are only read here; setSetupKind and setAwaitingSync write them with their
// own literals, so the texts must stay equal.
const QString kSetupKindKey = QStringLiteral("setupKind");
const QString kAwaitingSyncKey = QStringLiteral("awaitingSync");
const QString kLinkDestinationKey = QStringLiteral("keltoLinkDestination");

} // namespace

OnboardingModel::OnboardingModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), host_(services_.host) {
    // Stored members are read as they are, writing nothing back and starting no polling: the
    // launch work starts it.
    readStoredOnboarding();
}

OnboardingModel::~OnboardingModel() = default;

// Fills the members directly instead of through the setters, so no signal is emitted. Missing
// texts leave the defaults in place.
void OnboardingModel::readStoredOnboarding() {
    SettingsStore& defaults = services_.defaults;
    if (auto state = defaults.text(kStateKey))
        onboardingState_ = onboardingStateFromRaw(state->toStdString());
    onboardingChecklistHidden_ = defaults.boolean(kChecklistHiddenKey);
    onboardingSetupPromptCopied_ = defaults.boolean(kPromptCopiedKey);
    if (auto project = defaults.text(kProjectKey))
        onboardingProject_ = project->toStdString();
    if (auto kind = defaults.text(kSetupKindKey))
        setupKind_ = setupKindFromRaw(kind->toStdString());
    awaitingSync_ = defaults.boolean(kAwaitingSyncKey);
    onboardingAskedAgain_ = defaults.boolean(kAskedAgainKey);
}

void OnboardingModel::setOnboardingState(std::optional<OnboardingState> value) {
    // The signals go out before the key is written, so a directly connected slot that reads the
    // settings still finds the old value.
    assign(onboardingState_, value, &OnboardingModel::onboardingStateChanged);
    services_.defaults.setOptionalText(kStateKey, value ? std::optional(qText(rawValue(*value)))
                                                        : std::nullopt);
}

void OnboardingModel::setShowsOnboarding(bool value) {
    assign(showsOnboarding_, value, &OnboardingModel::showsOnboardingChanged);
}

void OnboardingModel::setOnboardingPage(OnboardingPage value) {
    // The failure text belongs to the page being left; setting the same page again keeps it.
    if (value != onboardingPage_)
        setOnboardingProjectFailure(std::nullopt);
    assign(onboardingPage_, value, &OnboardingModel::onboardingPageChanged);
}

void OnboardingModel::setOnboardingAskedAgain(bool value) {
    assign(onboardingAskedAgain_, value, &OnboardingModel::onboardingAskedAgainChanged);
    services_.defaults.setBoolean(kAskedAgainKey, value);
}

void OnboardingModel::setOnboardingProject(std::optional<std::string> value) {
    assign(onboardingProject_, value, &OnboardingModel::onboardingProjectChanged);
    services_.defaults.setOptionalText(
        kProjectKey, value ? std::optional(QString::fromStdString(*value)) : std::nullopt);
}

void OnboardingModel::setOnboardingProjectName(std::string value) {
    // Compared before the value is moved into the member below. Setting an equal name keeps the
    // failure text.
    if (value != onboardingProjectName_)
        setOnboardingProjectFailure(std::nullopt);
    assign(onboardingProjectName_, std::move(value),
           &OnboardingModel::onboardingProjectNameChanged);
}

void OnboardingModel::setOnboardingProjectFailure(std::optional<std::string> value) {
    assign(onboardingProjectFailure_, std::move(value),
           &OnboardingModel::onboardingProjectFailureChanged);
}

void OnboardingModel::setOnboardingSnapshot(OnboardingProgress value) {
    assign(onboardingSnapshot_, std::move(value), &OnboardingModel::onboardingSnapshotChanged);
}

void OnboardingModel::setOnboardingChecklistHidden(bool value) {
    assign(onboardingChecklistHidden_, value, &OnboardingModel::onboardingChecklistHiddenChanged);
    services_.defaults.setBoolean(kChecklistHiddenKey, value);
}

void OnboardingModel::setOnboardingSetupPromptCopied(bool value) {
    assign(onboardingSetupPromptCopied_, value,
           &OnboardingModel::onboardingSetupPromptCopiedChanged);
    services_.defaults.setBoolean(kPromptCopiedKey, value);
}

// A computer that never ran setup, never had the command installed and never had a file
// changed by the application.
bool OnboardingModel::isFreshComputer() const {
    if (services_.defaults.contains(kStateKey) || services_.defaults.contains(kLinkDestinationKey))
        return false;
    try {
        return host_.history().entries().empty();
    } catch (...) {
        // A File History that can't be listed proves nothing.
        return true;
    }
}

void OnboardingModel::decideOnboarding(bool loadFailed) {
    // Leaving here does not mark the decision as made, so the next load tries again.
    if (loadFailed || onboardingDecided_ || host_.hasOpenWork())
        return;
    if (!onboardingState_) {
        // An empty store starts setup even where the computer has been used before. A store with
        // secrets starts it only if no kind is stored and the computer is fresh, as when the
        // secrets were there before the application's first run.
        if (storeIsEmpty() || (!setupKind_ && isFreshComputer())) {
            setOnboardingState(OnboardingState::inProgress);
            setOnboardingAskedAgain(false);
            presentOnboarding();
        } else {
            // Stored, so later runs find a state and take neither branch.
            setOnboardingState(OnboardingState::notNeeded);
        }
    } else if (*onboardingState_ == OnboardingState::inProgress) {
        // The stored project may have been deleted or renamed since setup was interrupted.
        if (onboardingProject_ && !isListedProject(*onboardingProject_))
            setOnboardingProject(std::nullopt);
        presentOnboarding();
    }
    onboardingDecided_ = true;
}

// A resumed setup also begins at the welcome page. Showing comes last, so that views find the page
// and the name already set.
void OnboardingModel::presentOnboarding() {
    host_.clearSecretSelection();
    setOnboardingPage(OnboardingPage::welcome);
    setOnboardingProjectName("my-project");
    setShowsOnboarding(true);
}

void OnboardingModel::restartOnboarding() {
    if (showsOnboarding_ || host_.hasOpenWork() || host_.restoreConflictWaits())
        return;
    // The kind chosen earlier is kept. Where none was ever chosen, going back to inProgress can
    // pause changes until the user picks one.
    setOnboardingState(OnboardingState::inProgress);
    setOnboardingChecklistHidden(false);
    setOnboardingProject(std::nullopt);
    setOnboardingAskedAgain(true);
    refreshOnboardingSnapshot();
    presentOnboarding();
}

void OnboardingModel::skipOnboarding() {
    // Skipping would end the inProgress state, and with it the pause, without the kind ever being
    // chosen.
    if (setupChoicePending())
        return;
    endOnboarding(OnboardingState::skipped);
}

void OnboardingModel::finishOnboarding() {
    endOnboarding(OnboardingState::finished);
}

// Hiding comes last: the checklist needs an ended state and hidden pages, so it can appear only
// after this step. The kind and the wait for secrets are left alone, so changes stay paused on an
// additional computer that is still waiting.
void OnboardingModel::endOnboarding(OnboardingState state) {
    setOnboardingState(state);
    setOnboardingProject(std::nullopt);
    setOnboardingAskedAgain(false);
    setShowsOnboarding(false);
}

void OnboardingModel::nextOnboardingPage() {
    // None means there is no page to go to from here; the page and the snapshot then stay as they
    // are.
    auto next = nextPage(setupKind_, onboardingPage_);
    if (!next)
        return;
    setOnboardingPage(*next);
    refreshOnboardingSnapshot();
}

void OnboardingModel::previousOnboardingPage() {
    auto previous = previousPage(setupKind_, onboardingPage_);
    if (!previous)
        return;
    setOnboardingPage(*previous);
    refreshOnboardingSnapshot();
}

bool OnboardingModel::createOnboardingProject() {
    auto failure = host_.createSetupProject(onboardingProjectName_);
    const bool created = !failure;
    setOnboardingProjectFailure(std::move(failure));
    // The host selects the project it creates, so the current project is the new one. After a
    // failure the earlier onboarding project stays.
    if (created)
        setOnboardingProject(host_.currentProject());
    refreshOnboardingSnapshot();
    return created;
}

// A project that is no longer listed is only withheld here; the stored name is not cleared.
std::optional<std::string> OnboardingModel::validOnboardingProject() const {
    if (onboardingProject_ && isListedProject(*onboardingProject_))
        return onboardingProject_;
    return std::nullopt;
}

void OnboardingModel::addSecretFromOnboarding() {
    if (selectOnboardingProjectForSheet())
        host_.openAddSecretSheet();
}

void OnboardingModel::importFromOnboarding() {
    if (selectOnboardingProjectForSheet())
        host_.openImportSheet();
}

bool OnboardingModel::selectOnboardingProjectForSheet() {
    // The pause is checked first because it explains itself with an alert; a missing project or
    // open work stops without a message. Selecting happens before the caller opens its sheet.
    if (refuseWhilePaused())
        return false;
    auto project = validOnboardingProject();
    if (!project || host_.hasOpenWork())
        return false;
    host_.selectProject(*project);
    return true;
}

std::string OnboardingModel::onboardingListCommand() const {
    const auto& counts = host_.loadedCounts();
    // Walks the project list rather than the counts, since the map is sorted by name and not in
    // sidebar order. With shared at 0 and api at 2, the result is "kelto list api".
    for (const auto& name : host_.loadedProjects()) {
        auto count = counts.find(name);
        if (count != counts.end() && count->second > 0)
            return "kelto list " + name;
    }
    return "kelto list";
}

std::string OnboardingModel::commandLinkProblem() const {
    const std::filesystem::path link = services_.home / ".local/bin/kelto";
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts. If its
    // destination can't be read, the text for an occupied path is used instead.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(link, error))) {
        auto destination = std::filesystem::read_symlink(link, error);
        if (!error)
            return CommandInstaller::InstallError::foreignLink(link.string(), destination.string())
                .what();
    }
    return CommandInstaller::InstallError::occupied(link.string()).what();
}

std::optional<std::string> OnboardingModel::loginShell() const {
    // Calling an empty std::function would throw, so an unset one is answered with none.
    return services_.loginShell ? services_.loginShell() : std::nullopt;
}

void OnboardingModel::refreshOnboardingSnapshot() {
    const std::filesystem::path folder = services_.home / ".local/bin";
    // Stands in as the executable when there is no application object or its path is empty.
    std::filesystem::path executable = "/";
    if (QCoreApplication::instance()) {
        const QString path = QCoreApplication::applicationFilePath();
        if (!path.isEmpty())
            executable = path.toStdString();
    }
    std::optional<std::string> destination;
    if (auto text = services_.defaults.text(kLinkDestinationKey))
        destination = text->toStdString();

    // Starts from a copy, so the fields not looked up here carry over; the agents are cleared
    // first, or each refresh would list them again.
    OnboardingProgress snapshot = onboardingSnapshot_;
    snapshot.kelto = CommandInstaller::linkStatus(folder, executable, destination);
    snapshot.agents.clear();
    for (const auto& agent : AgentInstructions::agents(services_.home))
        snapshot.agents.push_back({agent.name, agent.file, AgentInstructions::status(agent.file)});
    setOnboardingSnapshot(std::move(snapshot));
}

void OnboardingModel::confirmArrivals() {
    // Without a completed load there is nothing the user could have confirmed, so the wait goes
    // on.
    if (!arrivalSummary())
        return;
    // This also drops the polling task, through updateArrivalPolling.
    setAwaitingSync(false);
    refreshOnboardingSnapshot();
}

bool OnboardingModel::isListedProject(const std::string& name) const {
    const auto& projects = host_.loadedProjects();
    return std::find(projects.begin(), projects.end(), name) != projects.end();
}

} // namespace orrindel
