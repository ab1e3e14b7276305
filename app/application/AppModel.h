#pragma once

#include "app/backups/BackupController.h"
#include "app/backups/BackupRestoreTarget.h"
#include "app/deleting/DeletionHost.h"
#include "app/filechanges/PendingFileEdit.h"
#include "app/model/Announcer.h"
#include "app/model/AppAlert.h"
#include "app/model/AppClock.h"
#include "app/model/Authenticator.h"
#include "app/model/Clipboard.h"
#include "app/model/ConcealedClipboard.h"
#include "app/model/DragRecorder.h"
#include "app/model/LoadResult.h"
#include "app/model/Navigation.h"
#include "app/model/Panels.h"
#include "app/model/PendingMove.h"
#include "app/model/Scheduler.h"
#include "app/model/SecretEdit.h"
#include "app/model/SettingsStore.h"
#include "app/model/SidebarItem.h"
#include "app/model/TagCount.h"
#include "app/model/Unlocker.h"
#include "app/onboarding/ArrivalSummary.h"
#include "app/onboarding/ChecklistAction.h"
#include "app/onboarding/OnboardingPage.h"
#include "app/onboarding/OnboardingProgress.h"
#include "app/onboarding/OnboardingState.h"
#include "app/onboarding/SetupKind.h"
#include "app/transfer/ExportHost.h"
#include "app/transfer/ImportHost.h"
#include "core/files/EnvFileWriter.h"
#include "core/files/FileHistory.h"
#include "core/files/FileHistoryEntry.h"
#include "core/files/GitRunner.h"
#include "core/files/Shell.h"
#include "core/files/ShellPath.h"
#include "core/store/Date.h"
#include "core/store/ProjectMetadata.h"
#include "core/store/SafeStore.h"
#include "core/store/SecretStore.h"
#include "core/store/SecretSummary.h"
#include "core/store/TrashEntry.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orrindel {

class DeletionModel;
class ExportModel;
class ImportModel;

// The one object that holds the state of the application's windows and performs every user
// operation on secrets and projects. It lives on the main thread. Views read its members and
// redraw on `changed(field)`, which follows every assignment that changed an observed member
// (members of function type always count as changed). A setter stores the value, notifies,
// then runs the rules attached to its member, which run on every assignment, also of an equal
// value. Construction sets values directly and runs no rule.
//
// Operations live in extension files named by concern: AppModel+Loading.cpp,
// AppModel+Frame.cpp, AppModel+Selection.cpp, AppModel+Gates.cpp, AppModel+Search.cpp,
// AppModel+SyncWait.cpp, and the files of the other concerns.
class AppModel : public QObject,
                 public BackupRestoreTarget,
                 public ExportHost,
                 public ImportHost,
                 public DeletionHost {
    Q_OBJECT

  public:
    // The observed members, as `changed` names them.
    enum class Field {
        // Services.
        backups,
        // Loaded data.
        projects,
        allSummaries,
        countsByProject,
        sharedNames,
        allTags,
        projectMetadata,
        trashEntries,
        unreadableItems,
        trashListingProblem,
        lastLoadResult,
        orphanedSummary,
        fileHistory,
        hasLegacyBackups,
        // Selection and navigation.
        selectedProject,
        selectedTag,
        tagFilter,
        showsRecentlyDeleted,
        selectedSecretIDs,
        search,
        projectBeforeRecentlyDeleted,
        pendingNavigation,
        detailHasUnsavedChanges,
        discardGeneration,
        windowCloseGeneration,
        copiedNameID,
        // Alerts, confirmations and undo.
        alert,
        fileEditSummary,
        settingsAlert,
        // Moving.
        pendingMove,
        // Sheets and typed input.
        showingNewProject,
        showingAddSecret,
        showingTurnOnBackups,
        showingConfirmBackupPassword,
        addSecretProject,
        typedInputSheets,
        settingsTypedInputSheets,
        sheetsOverDetail,
        // Export and file changes.
        fileEditResults,
        pendingFileEditTitle,
        fileEditIntro,
        reviewsInSettings,
        checkingShellPath,
        showsPathCheck,
        pendingFileEdits,
        // The wait for an additional computer's secrets.
        setupKind,
        awaitingSync,
        // Onboarding.
        onboardingState,
        showsOnboarding,
        onboardingPage,
        onboardingAskedAgain,
        onboardingProject,
        onboardingProjectName,
        onboardingSnapshot,
        onboardingChecklistHidden,
        onboardingSetupPromptCopied,
    };
    Q_ENUM(Field)

    // Asynchronous: calls its second argument once, on the main thread, with the answer.
    using AuthenticateFresh =
        std::function<void(const std::string& reason, std::function<void(bool)> done)>;
    using CopySecretText = std::function<void(const std::string& text)>;
    // Moves a file to the Trash, recorded as coming from the second path when that is given,
    // and gives where it went; throws when it could not.
    using TrashFile = EnvFileWriter::Trash;
    using Now = std::function<Date()>;

    // What the application gives the model. The first four are required; the services below
    // them default to the real ones, and tests hand in fakes.
    struct Setup {
        std::shared_ptr<SecretStore> store;
        FileHistory history;
        // The environment's settings; must outlive the model.
        SettingsStore* defaults = nullptr;
        std::filesystem::path home;
        // The test namespace has no login-shell runner.
        bool testNamespace = false;
        // Empty: the freedesktop Trash of the user's data folder.
        TrashFile trashFile;
        // Empty: the git program.
        GitRunner gitRunner;
        // Runs the login shell for the PATH check, from background work. Empty: the login shell
        // as a process, and none in the test namespace.
        ShellPath::Runner shellPathRunner;
        // The application's executable, which the command link leads to. Empty: none is known.
        std::optional<std::filesystem::path> executable;
        // Empty: the system's clocks.
        std::shared_ptr<AppClock> clock;
        // Empty: Qt timers.
        std::shared_ptr<Scheduler> scheduler;
        // Empty: every authentication is refused.
        std::shared_ptr<Authenticator> authenticator;
        // Empty: nothing is copied.
        std::shared_ptr<Clipboard> clipboard;
        // Empty: nothing is announced.
        std::shared_ptr<Announcer> announcer;
        // Empty: every open and save panel is cancelled at once.
        std::shared_ptr<Panels> panels;
        // Deadlines of the idle lock and of clearing a copied value, on the boot-time clock
        // that `clock` reads. Empty: `scheduler`.
        std::shared_ptr<Scheduler> deadlineScheduler;
        // The login shell of this process's user. Empty: none is known.
        std::function<std::optional<std::string>()> loginShell;
    };

    explicit AppModel(Setup setup, QObject* parent = nullptr);
    ~AppModel() override;

    // --- Services (never replaced) -------------------------------------------------------
    SecretStore& store() const override { return *store_; }
    const std::shared_ptr<SecretStore>& sharedStore() const override { return store_; }
    const SafeStore& safe() const { return safe_; }
    const FileHistory& history() const override { return history_; }
    SettingsStore& defaults() const { return *defaults_; }
    const std::filesystem::path& home() const { return home_; }
    AppClock& clock() const { return *clock_; }
    Scheduler& scheduler() const { return *scheduler_; }
    Authenticator* authenticator() const { return authenticator_.get(); }
    Clipboard* clipboard() const { return clipboard_.get(); }
    Announcer& announcer() const { return *announcer_; }
    Panels& panels() const { return *panels_; }

    // The application's backup controller, attached right after the model is made; absent in
    // tests that do without one.
    BackupController* backups() const { return backups_; }
    void setBackups(BackupController* controller);

    // --- Functions made from the services at construction ---------------------------------
    const AuthenticateFresh& authenticateFresh() const { return authenticateFresh_; }
    const CopySecretText& copySecretText() const { return copySecretText_; }
    const TrashFile& trashFile() const { return trashFile_; }
    const GitRunner& gitRunner() const { return gitRunner_; }
    const Now& now() const { return now_; }
    // The PATH check can ask the login shell (never in the test namespace).
    bool canCheckShellPath() const { return static_cast<bool>(shellPathRunner_); }

    // --- Loaded data (AppModel+Loading.cpp) ----------------------------------------------
    const std::vector<std::string>& projects() const override { return projects_; }
    void setProjects(std::vector<std::string> value) {
        assign(Field::projects, projects_, std::move(value));
    }
    const std::vector<SecretSummary>& allSummaries() const override { return allSummaries_; }
    void setAllSummaries(std::vector<SecretSummary> value);
    const std::map<std::string, int>& countsByProject() const { return countsByProject_; }
    const std::set<std::string>& sharedNames() const { return sharedNames_; }
    const std::vector<TagCount>& allTags() const { return allTags_; }
    const std::map<std::string, ProjectMetadata>& projectMetadata() const {
        return projectMetadata_;
    }
    void setProjectMetadata(std::map<std::string, ProjectMetadata> value) {
        assign(Field::projectMetadata, projectMetadata_, std::move(value));
    }
    const std::vector<TrashEntry>& trashEntries() const override { return trashEntries_; }
    void setTrashEntries(std::vector<TrashEntry> value);
    // The keyring items that no project or secret stands for, as the last load found them.
    const std::vector<UnreadableItem>& unreadableItems() const { return unreadableItems_; }
    void setUnreadableItems(std::vector<UnreadableItem> value) {
        assign(Field::unreadableItems, unreadableItems_, std::move(value));
    }
    const std::optional<std::string>& trashListingProblem() const { return trashListingProblem_; }
    void setTrashListingProblem(std::optional<std::string> value) {
        assign(Field::trashListingProblem, trashListingProblem_, std::move(value));
    }
    const std::optional<LoadResult>& lastLoadResult() const { return lastLoadResult_; }
    void setLastLoadResult(std::optional<LoadResult> value) {
        assign(Field::lastLoadResult, lastLoadResult_, value);
    }
    const std::optional<SecretSummary>& orphanedSummary() const { return orphanedSummary_; }
    void setOrphanedSummary(std::optional<SecretSummary> value) {
        assign(Field::orphanedSummary, orphanedSummary_, std::move(value));
    }
    const std::vector<FileHistoryEntry>& fileHistory() const { return fileHistory_; }
    void setFileHistory(std::vector<FileHistoryEntry> value) {
        assign(Field::fileHistory, fileHistory_, std::move(value));
    }
    bool hasLegacyBackups() const { return hasLegacyBackups_; }
    void setHasLegacyBackups(bool value) {
        assign(Field::hasLegacyBackups, hasLegacyBackups_, value);
    }

    // Reads everything the windows show from the store, keeps the selection valid and
    // records the outcome. Blocks the main thread while the store answers.
    LoadResult reload() override;
    // The manual position for a secret appended to the project; none when none of its
    // secrets has one.
    std::optional<double> nextPosition(const std::string& project) const override;
    // The latest deletion date of the entries; the distant past for none.
    static Date latestDeletionDate(const std::vector<TrashEntry>& entries);

    // --- Selection and navigation (AppModel+Selection.cpp) -------------------------------
    const std::optional<std::string>& selectedProject() const override { return selectedProject_; }
    void setSelectedProject(std::optional<std::string> value) override;
    const std::optional<std::string>& selectedTag() const { return selectedTag_; }
    void setSelectedTag(std::optional<std::string> value) {
        assign(Field::selectedTag, selectedTag_, std::move(value));
    }
    const std::optional<std::string>& tagFilter() const { return tagFilter_; }
    void setTagFilter(std::optional<std::string> value) {
        assign(Field::tagFilter, tagFilter_, std::move(value));
    }
    bool showsRecentlyDeleted() const { return showsRecentlyDeleted_; }
    void setShowsRecentlyDeleted(bool value) {
        assign(Field::showsRecentlyDeleted, showsRecentlyDeleted_, value);
    }
    const std::set<std::string>& selectedSecretIDs() const { return selectedSecretIDs_; }
    void setSelectedSecretIDs(std::set<std::string> value) {
        assign(Field::selectedSecretIDs, selectedSecretIDs_, std::move(value));
    }
    const std::string& search() const { return search_; }
    void setSearch(std::string value);
    const std::optional<std::string>& projectBeforeRecentlyDeleted() const {
        return projectBeforeRecentlyDeleted_;
    }
    void setProjectBeforeRecentlyDeleted(std::optional<std::string> value) {
        assign(Field::projectBeforeRecentlyDeleted, projectBeforeRecentlyDeleted_,
               std::move(value));
    }
    const std::optional<Navigation>& pendingNavigation() const { return pendingNavigation_; }
    void setPendingNavigation(std::optional<Navigation> value) {
        assign(Field::pendingNavigation, pendingNavigation_, std::move(value));
    }
    bool detailHasUnsavedChanges() const override { return detailHasUnsavedChanges_; }
    void setDetailHasUnsavedChanges(bool value);
    int discardGeneration() const { return discardGeneration_; }
    void setDiscardGeneration(int value) {
        assign(Field::discardGeneration, discardGeneration_, value);
    }
    int windowCloseGeneration() const { return windowCloseGeneration_; }
    void setWindowCloseGeneration(int value) {
        assign(Field::windowCloseGeneration, windowCloseGeneration_, value);
    }
    const std::optional<std::string>& copiedNameID() const { return copiedNameID_; }
    void setCopiedNameID(std::optional<std::string> value) {
        assign(Field::copiedNameID, copiedNameID_, std::move(value));
    }

    std::optional<SidebarItem> sidebarSelection() const;
    void setSidebarSelection(std::optional<SidebarItem> item);
    // The secret the detail pane shows.
    std::optional<SecretSummary> selectedSummary() const override;

    // --- Alerts, confirmations and undo (AppModel+Frame.cpp) -----------------------------
    const std::optional<AppAlert>& alert() const override { return alert_; }
    void setAlert(std::optional<AppAlert> value) override {
        assign(Field::alert, alert_, std::move(value));
    }
    const std::optional<AppAlert>& fileEditSummary() const { return fileEditSummary_; }
    void setFileEditSummary(std::optional<AppAlert> value) {
        assign(Field::fileEditSummary, fileEditSummary_, std::move(value));
    }
    const std::optional<AppAlert>& settingsAlert() const { return settingsAlert_; }
    void setSettingsAlert(std::optional<AppAlert> value) {
        assign(Field::settingsAlert, settingsAlert_, std::move(value));
    }

    // The frame of every operation that changes stored data: refuses while changes are
    // paused; otherwise runs body, shows its failure, marks the change for the backups and
    // reloads. True when the body ran to its end.
    bool perform(const std::function<void()>& body) override;
    // Shows the error in `alert`: a Refusal under its own title, anything else as "Something
    // went wrong".
    void showError(std::exception_ptr error) override;
    void showError(const std::exception& error) override;
    // Tells the backup controller, when one is attached, that the store may have changed.
    void noteChange() override;
    // The refusal of an operation that would lose the secret editor's unsaved changes.
    void
    showUnsavedChangesAlert(std::string message = "Save or revert your changes first.") override;

    // --- Sheets and typed input (AppModel+Gates.cpp) -------------------------------------
    bool showingNewProject() const { return showingNewProject_; }
    void setShowingNewProject(bool value);
    bool showingAddSecret() const { return showingAddSecret_; }
    void setShowingAddSecret(bool value);
    bool showingTurnOnBackups() const { return showingTurnOnBackups_; }
    void setShowingTurnOnBackups(bool value) {
        assign(Field::showingTurnOnBackups, showingTurnOnBackups_, value);
    }
    bool showingConfirmBackupPassword() const { return showingConfirmBackupPassword_; }
    void setShowingConfirmBackupPassword(bool value) {
        assign(Field::showingConfirmBackupPassword, showingConfirmBackupPassword_, value);
    }
    const std::string& addSecretProject() const { return addSecretProject_; }
    void setAddSecretProject(std::string value) {
        assign(Field::addSecretProject, addSecretProject_, std::move(value));
    }
    const std::set<QUuid>& typedInputSheets() const { return typedInputSheets_; }
    void setTypedInputSheets(std::set<QUuid> value) {
        assign(Field::typedInputSheets, typedInputSheets_, std::move(value));
    }
    const std::set<QUuid>& settingsTypedInputSheets() const { return settingsTypedInputSheets_; }
    void setSettingsTypedInputSheets(std::set<QUuid> value) {
        assign(Field::settingsTypedInputSheets, settingsTypedInputSheets_, std::move(value));
    }
    const std::set<QUuid>& sheetsOverDetail() const { return sheetsOverDetail_; }
    void setSheetsOverDetail(std::set<QUuid> value) {
        assign(Field::sheetsOverDetail, sheetsOverDetail_, std::move(value));
    }

    bool canPresentOverDetail() const;
    bool canShowNewProjectSheet() const;
    bool canShowAddSecretSheet() const;
    bool canShowImportSheet() const override;
    bool canStartExport() const override;
    bool hasUnsavedInput() const;
    void requestNavigation(const Navigation& destination);
    void discardChangesAndNavigate(const Navigation& destination);
    void discardOrphanedEdit();
    void discardUnsavedWork();
    std::string discardPromptTitle() const;
    void requestNewProject();
    // The message the New Project sheet shows, or none when the project was created.
    std::optional<std::string> createProjectFromSheet(const std::string& name);

    // --- Projects (AppModel+Projects.cpp) ------------------------------------------------
    // Creates and selects the project; true when it is now the selected project.
    bool createProject(const std::string& name) override;

    // --- Editing, projects and copying (AppModel+Editing.cpp, AppModel+Projects.cpp,
    //     AppModel+Copying.cpp) --------------------------------------------------------------
    // The gate in front of every reveal and copy of a value; the Lock command locks it.
    Unlocker& unlocker() const { return *unlocker_; }
    // Copies of values, cleared after a minute; the application clears what is left at quit.
    ConcealedClipboard& concealedClipboard() const { return *concealedClipboard_; }

    // Adds a new secret, dated now and placed after the project's positioned secrets; selects
    // it. True when it was added.
    bool addSecret(Secret secret);
    // Saves the editor's changes to the secret; an edit that outlived its secret is added as
    // a new secret. True when saved.
    bool saveEdits(const SecretSummary& summary, const SecretEdit& edit);
    // The stored value; none when the secret is gone or the store failed (shown as an alert).
    std::optional<Bytes> secretValue(const SecretSummary& summary);

    void renameProject(const std::string& current, const std::string& newName);
    // Moves the project at `index` of `projects` to the offset `destination`; "shared" stays.
    void moveProject(int index, int destination);
    void setSort(const SecretSort& sort, const std::string& project);

    // Copies the names as plain text, one per line.
    void copyNames(const std::vector<SecretSummary>& summaries);
    // Shows the copied mark on the secret for 1.5 seconds and announces the copy.
    void markNameCopied(const SecretSummary& summary);
    // After the owner's authentication, copies the value concealed; done gets true when it was
    // copied. A file's value is never copied.
    void copyValue(const SecretSummary& summary, std::function<void(bool)> done);

    // --- Export and file changes ---------------------------------------------------------
    const std::vector<std::string>& fileEditResults() const { return fileEditResults_; }
    void setFileEditResults(std::vector<std::string> value) {
        assign(Field::fileEditResults, fileEditResults_, std::move(value));
    }
    const std::string& pendingFileEditTitle() const { return pendingFileEditTitle_; }
    void setPendingFileEditTitle(std::string value) {
        assign(Field::pendingFileEditTitle, pendingFileEditTitle_, std::move(value));
    }
    const std::optional<std::string>& fileEditIntro() const { return fileEditIntro_; }
    void setFileEditIntro(std::optional<std::string> value) {
        assign(Field::fileEditIntro, fileEditIntro_, std::move(value));
    }
    bool reviewsInSettings() const { return reviewsInSettings_; }
    void setReviewsInSettings(bool value) {
        assign(Field::reviewsInSettings, reviewsInSettings_, value);
    }
    bool checkingShellPath() const { return checkingShellPath_; }
    void setCheckingShellPath(bool value) {
        assign(Field::checkingShellPath, checkingShellPath_, value);
    }
    bool showsPathCheck() const { return showsPathCheck_; }
    void setShowsPathCheck(bool value) { assign(Field::showsPathCheck, showsPathCheck_, value); }
    // The PATH check's sheet is on screen; its window says so when it shows and closes it.
    bool pathCheckSheetOnScreen() const { return pathCheckSheetOnScreen_; }
    void setPathCheckSheetOnScreen(bool value) { pathCheckSheetOnScreen_ = value; }

    // A file change waits for review or for its summary, or the PATH check runs.
    bool hasFileReviewOpen() const;

    // --- Reviewed changes of the user's files (app/filechanges/AppModel+*.cpp) -----------
    // The review queue; windows show only its first edit.
    const std::vector<PendingFileEdit>& pendingFileEdits() const { return pendingFileEdits_; }
    void setPendingFileEdits(std::vector<PendingFileEdit> value) {
        assign(Field::pendingFileEdits, pendingFileEdits_, std::move(value));
    }
    std::optional<FileReviewItem> fileReviewItem() const;
    // Each handles the first queued edit, and only when `id` is absent or names it.
    void confirmPendingFileEdit(std::optional<QUuid> id = std::nullopt);
    void skipPendingFileEdit(std::optional<QUuid> id = std::nullopt);
    // The edit to keep after a write of `writtenTarget`, or none.
    std::optional<PendingFileEdit> replanFileEdit(PendingFileEdit edit,
                                                  const std::filesystem::path& writtenTarget);
    // Builds the summary once the queue is empty.
    void advanceFileEdits();
    // Moves a built summary into the alert of the window that holds the review.
    void showFileEditSummary();
    // True when the action must not start; its note joins the open review's summary.
    bool refuseWhileReviewOpen(const std::string& what, const std::string& where);
    // The guard of every Setup action that may change the user's files.
    bool refuseWhileFileChangeOpen(const std::string& what);
    // Queues one edit for each installed agent's instruction file.
    void addAgentInstructions(std::optional<std::filesystem::path> home = std::nullopt);
    void copySetupPrompt(bool markCopied);
    // Reads the File History again; notifies only when the list differs.
    void reloadFileHistory() override;
    // Queues, for review in Settings, the change that puts the entry's saved copy back.
    void undoFileChange(const FileHistoryEntry& entry);
    // The launch checks: interrupted writes are reported once; old side copies are imported.
    void reportInterruptedWrites(std::optional<std::filesystem::path> home = std::nullopt);
    void importLegacyCopies(std::optional<std::filesystem::path> home = std::nullopt);
    // Links ~/.local/bin/kelto to the application, then asks the login shell for its PATH in
    // the background and proposes the start-up file edits. True when a check was started.
    bool installCommand(std::optional<std::filesystem::path> home,
                        std::optional<std::string> loginShell);
    void applyPathCheckResult(Shell shell, const std::filesystem::path& home,
                              const std::filesystem::path& folder, const std::string& message,
                              const std::string& hint, const std::optional<std::string>& path,
                              bool onScreen);
    void cancelPathCheck();

    // --- Import of .env keys (app/transfer/ImportModel.h) --------------------------------
    ImportModel& importArea() const { return *importArea_; }
    // Why an import or export can't open now, ending in `action` ("run kelto import again").
    std::string pausedExportMessage(const std::string& action) const override;
    bool refuseStoreChanges() override;

    // --- Export to .env, .env lines and .env.example (app/transfer/ExportModel.h) --------
    ExportModel& exportArea() const { return *exportArea_; }

    // --- Search, filtering and sorting (AppModel+Search.cpp) -----------------------------
    // The search field without spaces and tabs at both ends.
    std::string searchText() const;
    bool isFiltering() const;
    std::vector<SecretSummary> visibleSummaries() const;
    bool canReorderSecrets() const;
    std::vector<std::string> tagsInProject(const std::string& project) const;
    std::vector<SecretSummary> selectedSummaries() const;
    void trimSelectionToVisible();
    // The project's own sort, or the standard one.
    SecretSort sortOf(const std::string& project) const;

    // --- Paused changes and the wait for arrivals (AppModel+SyncWait.cpp) ----------------
    // Stored under "setupKind" and "awaitingSync" on every assignment.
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
    bool changesArePaused() const override { return awaitingSync() || setupChoicePending(); }
    // Restoring a backup is how an additional computer gets its secrets here (no keyring syncs
    // between computers), so the wait for them does not hold it back.
    bool restoresArePaused() const { return setupChoicePending(); }
    // True when the caller must stop; shows "Changes are paused" unless an alert is up.
    bool refuseWhilePaused() override;
    void chooseSetupKind(SetupKind kind);
    void checkForArrivals();
    // What has arrived so far; none until a load has completed.
    std::optional<ArrivalSummary> arrivalSummary() const;
    void updateArrivalPolling();
    // A polling task exists that has not ended.
    bool hasArrivalPolling() const;

    // --- Onboarding (AppModel+Onboarding.cpp) -------------------------------------------
    const std::optional<OnboardingState>& onboardingState() const { return onboardingState_; }
    void setOnboardingState(std::optional<OnboardingState> value);
    bool showsOnboarding() const override { return showsOnboarding_; }
    void setShowsOnboarding(bool value) { assign(Field::showsOnboarding, showsOnboarding_, value); }
    OnboardingPage onboardingPage() const { return onboardingPage_; }
    void setOnboardingPage(OnboardingPage value) {
        assign(Field::onboardingPage, onboardingPage_, value);
    }
    bool onboardingAskedAgain() const { return onboardingAskedAgain_; }
    void setOnboardingAskedAgain(bool value);
    void nextOnboardingPage();

    // ===== Onboarding state, pages and the Get Started checklist =========================
    // (AppModel+Onboarding.cpp, AppModel+Checklist.cpp)
    // The stored members below write their key on every assignment, also of an equal value;
    // an absent value removes the key.
    // The project created or chosen during setup.
    const std::optional<std::string>& onboardingProject() const { return onboardingProject_; }
    void setOnboardingProject(std::optional<std::string> value);
    // The name in the setup's new-project field.
    const std::string& onboardingProjectName() const { return onboardingProjectName_; }
    void setOnboardingProjectName(std::string value) {
        assign(Field::onboardingProjectName, onboardingProjectName_, std::move(value));
    }
    // Only its command link and agents are kept here; see onboardingProgress.
    const OnboardingProgress& onboardingSnapshot() const { return onboardingSnapshot_; }
    void setOnboardingSnapshot(OnboardingProgress value) {
        assign(Field::onboardingSnapshot, onboardingSnapshot_, std::move(value));
    }
    bool onboardingChecklistHidden() const { return onboardingChecklistHidden_; }
    void setOnboardingChecklistHidden(bool value);
    bool onboardingSetupPromptCopied() const { return onboardingSetupPromptCopied_; }
    void setOnboardingSetupPromptCopied(bool value);
    // The decision whether setup is shown has been made in this run.
    bool onboardingDecided() const { return onboardingDecided_; }

    // A sheet, a file review or the PATH check is up.
    bool hasSheetOpen() const;
    // Unsaved input or a sheet: setup must not start over it.
    bool hasOpenWork() const;
    // A confirmation or choice waits in the main window.
    bool hasPendingDecision() const;

    void restartOnboarding();
    void skipOnboarding();
    void finishOnboarding();
    void previousOnboardingPage();
    // True when a project was created; it becomes the onboarding project.
    bool createOnboardingProject();
    // The onboarding project while it still exists.
    std::optional<std::string> validOnboardingProject() const;
    void addSecretFromOnboarding();
    void importFromOnboarding();
    // "kelto list", naming the first project in sidebar order that holds a secret.
    std::string onboardingListCommand() const;
    // Why the command link can't be made: another file holds its path.
    std::string commandLinkProblem() const;
    // Looks at the command link and the agents' instruction files again.
    void refreshOnboardingSnapshot();
    // "Everything's Here": ends the wait for the secrets, only once a load has completed.
    void confirmArrivals();

    // Built anew at each call from the snapshot and the current state.
    OnboardingProgress onboardingProgress() const;
    bool showsGetStartedChecklist() const;
    std::optional<ChecklistAction> checklistAction(OnboardingStep step) const;
    void performChecklistAction(ChecklistAction action);
    // ===== End of onboarding ===============================================================

    // === Deleting, undo, Recently Deleted and moving =====================================
    // app/deleting, AppModel+BackupRestore.cpp, AppModel+Moving.cpp.

    // Deleting secrets and projects, undo, and Recently Deleted.
    DeletionModel& deletionArea() const { return *deletionArea_; }
    bool backupsAreOn() const override;
    // Restores the chosen items of an opened backup, then notes the change and reloads, also
    // after a failure; done gets the outcome on the main thread. While restores are paused it is
    // refused at once, without an alert.
    void restoreFromBackup(BackupSnapshot snapshot, BackupComparison comparison,
                           std::set<std::string> selection,
                           Done<BackupRestore::Outcome> done) override;

    // Moving and copying.
    const std::optional<PendingMove>& pendingMove() const { return pendingMove_; }
    void setPendingMove(std::optional<PendingMove> value) {
        assign(Field::pendingMove, pendingMove_, std::move(value));
    }
    // The entry of every move or copy. Without clashIDs and skipClashes it first asks about the
    // names the target already holds (pendingMove); with them, skipClashes false replaces the
    // clashing secrets and true leaves them where they are.
    void requestMoveOrCopy(const std::vector<SecretSummary>& summaries, const std::string& target,
                           bool copy, std::optional<std::set<std::string>> clashIDs,
                           std::optional<bool> skipClashes, bool follow);
    void moveOrCopy(const std::vector<SecretSummary>& summaries, const std::string& target,
                    bool copy, const std::optional<std::set<std::string>>& clashIDs,
                    std::optional<bool> skipClashes, bool follow);
    // The secret as written to the target; none when the target has the name and replace is
    // false (also when it got the name meanwhile).
    std::optional<Secret> transferSecret(const SecretSummary& summary, const std::string& target,
                                         bool copy, bool replace, std::optional<double> position);

    // Drags and drops inside the windows: only drags this application started, at most a
    // minute before on the boot clock, are accepted, and each once.
    static std::string secretDragPayload(const SecretSummary& summary);
    static std::string projectDragPayload(const std::string& project);
    DragRecorder& dragRecorder() { return dragRecorder_; }
    void recordDrag(std::string payload);
    bool takeRecentDrag(const std::string& payload);
    // Manual order in the list; destination counts like an insertion point before the move.
    bool dropSecret(const std::vector<std::string>& dropped, int destination);
    // Project order in the sidebar, counted in projects; "shared" stays first.
    bool dropProject(const std::vector<std::string>& dropped, int destination);
    void addTag(const std::string& tag, const std::vector<SecretSummary>& summaries);
    void reorderSecret(int from, int destination);
    void applyManualOrder(const std::string& project,
                          const std::map<std::string, double>& positions,
                          const std::map<std::string, SecretSummary>& summaries);

    // === End of deleting, undo, Recently Deleted and moving ==============================

  signals:
    void changed(AppModel::Field field);

  private:
    template <class T> void assign(Field field, T& member, T value) {
        if (member == value) {
            member = std::move(value);
            return;
        }
        member = std::move(value);
        emit changed(field);
    }

    // Onboarding: its stored keys at construction, and its decision after every load, made
    // once per run after the first load that completes while no work is open.
    void readStoredOnboarding();
    void decideOnboarding(bool loadFailed);
    bool isFreshMac() const;
    void presentOnboarding();
    void endOnboarding(OnboardingState state);
    bool selectOnboardingProjectForSheet();
    bool isListedProject(const std::string& name) const;

    // Loading.
    void updateDerivedLists();
    // Of the entries, those whose secret is listed with the kept details and reads back with the
    // kept value: only those few are read.
    std::set<std::string> entriesInPlace(const std::vector<TrashEntry>& entries) const;
    void listRecentlyDeleted(LoadResult& outcome);
    void keepSelectionAfterLoad(const std::optional<SecretSummary>& editing);

    // Selection.
    void applyNavigation(const Navigation& destination);
    void returnToProjectAfterSearch();

    // Gates.
    bool sheetGateOpen() const;

    // The wait for arrivals.
    // One arrival-polling task: its next wake-up, and whether it has ended by itself.
    struct PollingTask {
        std::unique_ptr<ScheduledWake> wake;
        bool finished = false;
    };
    void scheduleArrivalPoll(PollingTask* task);
    static std::string pausedMessage();
    void pollArrivals(PollingTask* task);
    void applyBackupKeyItem();

    // Editing and copying.
    void createEditingServices(std::shared_ptr<Scheduler> deadlines);
    void saveEditBody(const SecretSummary& summary, const SecretEdit& edit);
    void saveOrphanedEditBody(const SecretSummary& summary, const SecretEdit& edit);
    std::unique_ptr<Unlocker> unlocker_;
    std::unique_ptr<ConcealedClipboard> concealedClipboard_;

    // Services.
    std::shared_ptr<SecretStore> store_;
    // Absent in the test namespace; called from background work, never touches the model.
    ShellPath::Runner shellPathRunner_;
    // The application's executable, which the link leads to; none when it can't be found.
    std::optional<std::filesystem::path> executable_;
    // The namespace the tool's links must name: "test" in the test namespace, else "default".
    std::string linkNamespace_;
    bool appIsActive_ = false;
    // The task that clears the copied mark; cancelled by dropping it.
    std::unique_ptr<ScheduledWake> copiedNameReset_;
    std::function<std::optional<std::string>()> loginShell_;
    SafeStore safe_;
    FileHistory history_;
    SettingsStore* defaults_;
    std::filesystem::path home_;
    std::shared_ptr<AppClock> clock_;
    std::shared_ptr<Scheduler> scheduler_;
    std::shared_ptr<Authenticator> authenticator_;
    std::shared_ptr<Clipboard> clipboard_;
    std::shared_ptr<Announcer> announcer_;
    std::shared_ptr<Panels> panels_;
    QPointer<BackupController> backups_;

    // Replaceable functions.
    AuthenticateFresh authenticateFresh_;
    CopySecretText copySecretText_;
    TrashFile trashFile_;
    GitRunner gitRunner_;
    Now now_;

    // Loaded data.
    std::vector<std::string> projects_{"shared"};
    std::vector<SecretSummary> allSummaries_;
    std::map<std::string, int> countsByProject_;
    std::set<std::string> sharedNames_;
    std::vector<TagCount> allTags_;
    std::map<std::string, ProjectMetadata> projectMetadata_;
    std::vector<TrashEntry> trashEntries_;
    std::vector<UnreadableItem> unreadableItems_;
    std::optional<std::string> trashListingProblem_;
    std::optional<LoadResult> lastLoadResult_;
    std::optional<SecretSummary> orphanedSummary_;
    std::vector<FileHistoryEntry> fileHistory_;
    bool hasLegacyBackups_ = false;

    // Selection and navigation.
    std::optional<std::string> selectedProject_{"shared"};
    std::optional<std::string> selectedTag_;
    std::optional<std::string> tagFilter_;
    bool showsRecentlyDeleted_ = false;
    std::set<std::string> selectedSecretIDs_;
    std::string search_;
    std::optional<std::string> projectBeforeRecentlyDeleted_;
    std::optional<Navigation> pendingNavigation_;
    bool detailHasUnsavedChanges_ = false;
    int discardGeneration_ = 0;
    int windowCloseGeneration_ = 0;
    std::optional<std::string> copiedNameID_;

    // Alerts, confirmations and undo.
    std::optional<AppAlert> alert_;
    std::optional<AppAlert> fileEditSummary_;
    std::optional<AppAlert> settingsAlert_;

    // Sheets and typed input.
    bool showingNewProject_ = false;
    bool showingAddSecret_ = false;
    bool showingTurnOnBackups_ = false;
    bool showingConfirmBackupPassword_ = false;
    std::string addSecretProject_{"shared"};
    std::set<QUuid> typedInputSheets_;
    std::set<QUuid> settingsTypedInputSheets_;
    std::set<QUuid> sheetsOverDetail_;

    // Import, export and file changes.
    std::unique_ptr<ImportModel> importArea_;
    std::unique_ptr<ExportModel> exportArea_;
    std::vector<std::string> fileEditResults_;
    std::string pendingFileEditTitle_;
    std::optional<std::string> fileEditIntro_;
    bool reviewsInSettings_ = false;
    bool checkingShellPath_ = false;
    bool showsPathCheck_ = false;
    std::vector<PendingFileEdit> pendingFileEdits_;
    std::unique_ptr<ScheduledWake> pathCheckSheetWake_;
    std::optional<QUuid> pathCheckID_;
    std::optional<std::string> pathCheckIntro_;
    double pathCheckSheetDelay_ = 0.25;
    bool pathCheckSheetOnScreen_ = false;
    // Closed first thing in the destructor, so a late answer of the login shell is dropped.
    std::shared_ptr<Mailbox> pathCheckMailbox_;
    std::unique_ptr<BackgroundRunner> pathCheckWorker_;

    // The wait for arrivals.
    std::optional<SetupKind> setupKind_;
    bool awaitingSync_ = false;
    std::unique_ptr<PollingTask> arrivalPolling_;
    double arrivalPollInterval_ = 15;

    // Onboarding.
    std::optional<OnboardingState> onboardingState_;
    bool showsOnboarding_ = false;
    OnboardingPage onboardingPage_ = OnboardingPage::welcome;
    bool onboardingAskedAgain_ = false;
    std::optional<std::string> onboardingProject_;
    std::string onboardingProjectName_{"my-project"};
    OnboardingProgress onboardingSnapshot_;
    bool onboardingChecklistHidden_ = false;
    bool onboardingSetupPromptCopied_ = false;
    bool onboardingDecided_ = false;

    // Deleting, undo, Recently Deleted and moving.
    // What one move or copy did so far.
    struct MoveRun {
        std::vector<SecretSummary> moved;
        std::vector<SecretSummary> declined;
        bool failed = false;
    };
    void finishMoveOrCopy(const MoveRun& run, const std::string& target, bool copy, bool follow);
    std::unique_ptr<DeletionModel> deletionArea_;
    std::optional<PendingMove> pendingMove_;
    DragRecorder dragRecorder_;
};

} // namespace orrindel
