#pragma once

#include "app/model/OperationOutcome.h"
#include "app/model/Scheduler.h"
#include "app/onboarding/ArrivalSummary.h"
#include "app/onboarding/ChecklistAction.h"
#include "app/onboarding/OnboardingPage.h"
#include "app/onboarding/OnboardingProgress.h"
#include "app/onboarding/OnboardingState.h"
#include "app/onboarding/SetupKind.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orrindel {

class OnboardingHost;
class SettingsStore;

// Guided setup, the Get Started checklist and the wait for an additional computer's secrets.
// Lives on the main thread; each member that views follow has its own change signal, emitted
// when an assignment changed it, followed by `changed`. A setter of a stored member writes its
// key on every assignment, also of an equal value; an absent value removes the key.
// Construction reads the stored members and writes nothing back.
class OnboardingModel : public QObject {
    Q_OBJECT

  public:
    // What the application hands setup; the references must outlive the model.
    struct Services {
        OnboardingHost& host;
        SettingsStore& defaults;
        Scheduler& scheduler;
        std::filesystem::path home;
        // The login shell of this process's user. Empty: none is known.
        std::function<std::optional<std::string>()> loginShell;
    };

    explicit OnboardingModel(Services services, QObject* parent = nullptr);
    ~OnboardingModel() override;

    // --- Paused changes and the wait for arrivals (OnboardingModel+SyncWait.cpp) ----------
    // Stored under "setupKind" and "awaitingSync".
    const std::optional<SetupKind>& setupKind() const { return setupKind_; }
    void setSetupKind(std::optional<SetupKind> value);
    bool awaitingSync() const { return awaitingSync_; }
    void setAwaitingSync(bool value);
    // The application shell tells when the application is activated or deactivated.
    bool appIsActive() const { return appIsActive_; }
    void setAppActive(bool active) { appIsActive_ = active; }

    bool storeIsEmpty() const;
    bool setupChoicePending() const;
    // While an additional computer waits for its secrets, or a guided setup has not been told
    // which kind of computer this is, no change is made.
    bool changesArePaused() const { return awaitingSync() || setupChoicePending(); }
    // Restoring a backup is how an additional computer gets its secrets here (no keyring syncs
    // between computers), so the wait for them does not hold it back.
    bool restoresArePaused() const { return setupChoicePending(); }
    // True when the caller must stop; shows "Changes are paused" unless an alert is up.
    bool refuseWhilePaused() { return refusalWhilePaused().has_value(); }
    // The same refusal as the outcome of the refused operation; none while changes go ahead.
    std::optional<OperationOutcome> refusalWhilePaused();
    void chooseSetupKind(SetupKind kind);
    void checkForArrivals();
    // What has arrived so far; none until a load has completed.
    std::optional<ArrivalSummary> arrivalSummary() const;
    void updateArrivalPolling();
    // A polling task exists that has not ended.
    bool hasArrivalPolling() const;

    // --- Setup's state and pages (OnboardingModel.cpp) -------------------------------------
    const std::optional<OnboardingState>& onboardingState() const { return onboardingState_; }
    void setOnboardingState(std::optional<OnboardingState> value);
    bool showsOnboarding() const { return showsOnboarding_; }
    void setShowsOnboarding(bool value);
    OnboardingPage onboardingPage() const { return onboardingPage_; }
    void setOnboardingPage(OnboardingPage value);
    bool onboardingAskedAgain() const { return onboardingAskedAgain_; }
    void setOnboardingAskedAgain(bool value);
    // The project created or chosen during setup.
    const std::optional<std::string>& onboardingProject() const { return onboardingProject_; }
    void setOnboardingProject(std::optional<std::string> value);
    // The name in the setup's new-project field.
    const std::string& onboardingProjectName() const { return onboardingProjectName_; }
    void setOnboardingProjectName(std::string value);
    // Only its command link and agents are kept here; see onboardingProgress.
    const OnboardingProgress& onboardingSnapshot() const { return onboardingSnapshot_; }
    void setOnboardingSnapshot(OnboardingProgress value);
    bool onboardingChecklistHidden() const { return onboardingChecklistHidden_; }
    void setOnboardingChecklistHidden(bool value);
    bool onboardingSetupPromptCopied() const { return onboardingSetupPromptCopied_; }
    void setOnboardingSetupPromptCopied(bool value);
    // The decision whether setup is shown has been made in this run.
    bool onboardingDecided() const { return onboardingDecided_; }

    // After every load: decides once per run, after the first load that completes while no
    // work is open, whether setup is shown.
    void decideOnboarding(bool loadFailed);
    void nextOnboardingPage();
    void previousOnboardingPage();
    void restartOnboarding();
    void skipOnboarding();
    void finishOnboarding();
    // True when a project was created; it becomes the onboarding project. Otherwise the reason
    // is kept for the name field (onboardingProjectFailure) instead of raising an alert.
    bool createOnboardingProject();
    // Why the last "Create Project" failed; cleared by editing the name, by a project made and
    // by moving to another page.
    const std::optional<std::string>& onboardingProjectFailure() const {
        return onboardingProjectFailure_;
    }
    // The onboarding project while it still exists.
    std::optional<std::string> validOnboardingProject() const;
    void addSecretFromOnboarding();
    void importFromOnboarding();
    // "kelto list", naming the first project in sidebar order that holds a secret.
    std::string onboardingListCommand() const;
    // Why the command link can't be made: another file holds its path.
    std::string commandLinkProblem() const;
    // The login shell of this process's user, whose setup file gets the PATH line; none when it
    // is not known.
    std::optional<std::string> loginShell() const;
    // Looks at the command link and the agents' instruction files again.
    void refreshOnboardingSnapshot();
    // "Everything's Here": ends the wait for the secrets, only once a load has completed.
    void confirmArrivals();

    // --- The Get Started checklist (OnboardingModel+Checklist.cpp) -------------------------
    // Built anew at each call from the snapshot and the current state.
    OnboardingProgress onboardingProgress() const;
    bool showsGetStartedChecklist() const;
    std::optional<ChecklistAction> checklistAction(OnboardingStep step) const;
    void performChecklistAction(ChecklistAction action);

  signals:
    void setupKindChanged();
    void awaitingSyncChanged();
    void onboardingStateChanged();
    void showsOnboardingChanged();
    void onboardingPageChanged();
    void onboardingAskedAgainChanged();
    void onboardingProjectChanged();
    void onboardingProjectNameChanged();
    void onboardingProjectFailureChanged();
    void onboardingSnapshotChanged();
    void onboardingChecklistHiddenChanged();
    void onboardingSetupPromptCopiedChanged();
    // After setupKind, awaitingSync or onboardingState changed: with the loaded data they
    // decide whether changes are paused.
    void setupStateChanged();
    // After each of the signals above.
    void changed();

  private:
    template <class T, class Signal> void assign(T& member, T value, Signal signal) {
        if (member == value) {
            member = std::move(value);
            return;
        }
        member = std::move(value);
        emit(this->*signal)();
        if (signal == &OnboardingModel::setupKindChanged ||
            signal == &OnboardingModel::awaitingSyncChanged ||
            signal == &OnboardingModel::onboardingStateChanged)
            emit setupStateChanged();
        emit changed();
    }

    void readStoredOnboarding();
    bool isFreshComputer() const;
    void presentOnboarding();
    void endOnboarding(OnboardingState state);
    bool selectOnboardingProjectForSheet();
    void setOnboardingProjectFailure(std::optional<std::string> value);
    bool isListedProject(const std::string& name) const;

    // One arrival-polling task: its next wake-up, and whether it has ended by itself.
    struct PollingTask {
        std::unique_ptr<ScheduledWake> wake;
        bool finished = false;
    };
    void scheduleArrivalPoll(PollingTask* task);
    void pollArrivals(PollingTask* task);

    Services services_;
    OnboardingHost& host_;

    // The wait for arrivals.
    std::optional<SetupKind> setupKind_;
    bool awaitingSync_ = false;
    bool appIsActive_ = false;
    std::unique_ptr<PollingTask> arrivalPolling_;
    double arrivalPollInterval_ = 15;

    // Setup.
    std::optional<OnboardingState> onboardingState_;
    bool showsOnboarding_ = false;
    OnboardingPage onboardingPage_ = OnboardingPage::welcome;
    bool onboardingAskedAgain_ = false;
    std::optional<std::string> onboardingProject_;
    std::string onboardingProjectName_{"my-project"};
    std::optional<std::string> onboardingProjectFailure_;
    OnboardingProgress onboardingSnapshot_;
    bool onboardingChecklistHidden_ = false;
    bool onboardingSetupPromptCopied_ = false;
    bool onboardingDecided_ = false;
};

} // namespace orrindel
