#pragma once

#include "app/application/AppModelSetup.h"
#include "app/backups/BackupController.h"
#include "app/backups/BackupRestoreTarget.h"
#include "app/deleting/DeletionHost.h"
#include "app/editing/EditingHost.h"
#include "app/filechanges/FileChangesHost.h"
#include "app/filechanges/PendingFileEdit.h"
#include "app/model/AppAlert.h"
#include "app/model/LoadResult.h"
#include "app/selection/SelectionHost.h"
#include "app/sheets/SheetsHost.h"
#include "app/transfer/ExportHost.h"
#include "app/transfer/ImportHost.h"
#include "core/files/EnvFileWriter.h"
#include "core/store/Date.h"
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
class EditingModel;
class ExportModel;
class FileChangesModel;
class ImportModel;
class LibraryLink;
class LibraryModel;
class MovingLink;
class MovingModel;
class OnboardingLink;
class OnboardingModel;
class SelectionModel;
class SheetsModel;

// The application model: it composes the area models (library(), selection(), sheets(),
// editingArea(), deletionArea(), movingArea(), importArea(), exportArea(), fileChangesArea(),
// onboardingArea()), owns the services and the alert they share, and answers what each area
// asks of the others through its host interface. It lives on the main thread.
class AppModel : public QObject,
                 public BackupRestoreTarget,
                 public ExportHost,
                 public ImportHost,
                 public FileChangesHost,
                 public DeletionHost,
                 public SelectionHost,
                 public SheetsHost,
                 public EditingHost {
    Q_OBJECT

  public:
    // The observed members, as `changed` names them.
    enum class Field {
        // Services.
        backups,
        // Alerts, confirmations and undo.
        alert,
    };
    Q_ENUM(Field)

    // Moves a file to the Trash, recorded as coming from the second path when that is given,
    // and gives where it went; throws when it could not.
    using TrashFile = EnvFileWriter::Trash;
    using Now = std::function<Date()>;

    using Setup = AppModelSetup;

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
    const TrashFile& trashFile() const { return trashFile_; }
    const GitRunner& gitRunner() const { return gitRunner_; }
    const Now& now() const { return now_; }

    // --- Loaded data and reload (app/loading/LibraryModel.h; AppModel+Loading.cpp) ---------
    LibraryModel& library() const { return *library_; }
    // Reads everything from the store again (the library's reload).
    LoadResult reload() override;

    // --- Selection, navigation and search (app/selection/SelectionModel.h) ----------------
    SelectionModel& selection() const { return *selection_; }

    // --- Alerts, confirmations and undo (AppModel+Frame.cpp) -----------------------------
    const std::optional<AppAlert>& alert() const override { return alert_; }
    void setAlert(std::optional<AppAlert> value) override {
        assign(Field::alert, alert_, std::move(value));
    }

    // Takes the alert down when it is the one still up.
    void dismissAlert(const std::optional<AppAlert>& shown);

    // The frame of every operation that changes stored data: refuses while changes are
    // paused; otherwise runs body, shows its failure, marks the change for the backups and
    // reloads. Done when the body ran to its end.
    OperationOutcome perform(const std::function<void()>& body) override;
    // Shows the error in `alert`: a Refusal under its own title, anything else as "Something
    // went wrong".
    void showError(std::exception_ptr error) override;
    void showError(const std::exception& error) override;
    // Tells the backup controller, when one is attached, that the store may have changed.
    void noteChange() override;
    // The refusal of an operation that would lose the secret editor's unsaved changes.
    void
    showUnsavedChangesAlert(std::string message = "Save or revert your changes first.") override;

    // --- Sheets and typed input (app/sheets/SheetsModel.h; gates in AppModel+Gates.cpp) ---
    SheetsModel& sheets() const { return *sheets_; }
    bool canPresentOverDetail() const;
    bool canShowNewProjectSheet() const override;
    bool canShowAddSecretSheet() const override;
    bool canShowImportSheet() const override;
    bool canStartExport() const override;
    bool hasUnsavedInput() const;
    void discardUnsavedWork();
    std::string discardPromptTitle() const;
    // The message the New Project sheet shows, or none when the project was created.
    std::optional<std::string> createProjectFromSheet(const std::string& name);
    // Creates and selects the project; none when done, else the sentence that a view shows by
    // the field the name was typed in, in place of the window's alert.
    std::optional<std::string> createProjectInline(const std::string& name);

    // --- Adding and editing secrets, projects and copying (app/editing/EditingModel.h) --
    EditingModel& editingArea() const { return *editingArea_; }
    // Creates and selects the project through the editing model.
    bool createProject(const std::string& name) override;

    // --- File changes, File History and the PATH check (app/filechanges/FileChangesModel.h)
    FileChangesModel& fileChangesArea() const { return *fileChangesArea_; }
    // Reads the File History again; notifies only when the list differs.
    void reloadFileHistory() override;

    // --- Import of .env keys (app/transfer/ImportModel.h) --------------------------------
    ImportModel& importArea() const { return *importArea_; }
    // Why an import or export can't open now, ending in `action` ("run kelto import again").
    std::string pausedExportMessage(const std::string& action) const override;
    bool refuseStoreChanges() override;

    // --- Export to .env, .env lines and .env.example (app/transfer/ExportModel.h) --------
    ExportModel& exportArea() const { return *exportArea_; }

    // --- Setup, the Get Started checklist and the wait for arrivals --------------------------
    // (app/onboarding/OnboardingModel.h; AppModel+Onboarding.cpp)
    OnboardingModel& onboardingArea() const { return *onboardingArea_; }
    // The gates every area asks, as setup decides them.
    bool showsOnboarding() const override;
    bool changesArePaused() const override;
    // True when the caller must stop; shows "Changes are paused" unless an alert is up.
    bool refuseWhilePaused() override;
    // The same refusal as the outcome of the refused operation; none while changes go ahead.
    std::optional<OperationOutcome> refusalWhilePaused() override;
    // A sheet, a file review or the PATH check is up.
    bool hasSheetOpen() const override;
    // Unsaved input or a sheet: setup must not start over it.
    bool hasOpenWork() const;
    // A confirmation or choice waits in the main window.
    bool hasPendingDecision() const;

    // --- Deleting, Recently Deleted, restoring backups and moving ------------------------
    // (app/deleting, app/moving; AppModel+BackupRestore.cpp)

    // Deleting secrets and projects, undo, and Recently Deleted.
    DeletionModel& deletionArea() const { return *deletionArea_; }
    bool backupsAreOn() const override;
    // Restores the chosen items of an opened backup, then notes the change and reloads, also
    // after a failure; done gets the outcome on the main thread. While restores are paused it is
    // refused at once, without an alert.
    void restoreFromBackup(BackupSnapshot snapshot, BackupComparison comparison,
                           std::set<std::string> selection,
                           Done<BackupRestore::Outcome> done) override;

    // Moving and copying between projects, drags and drops, the manual order.
    MovingModel& movingArea() const { return *movingArea_; }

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

    // What the other areas read of the library and the selection (AppModel+Loading.cpp).
    const std::vector<std::string>& projects() const override;
    const std::vector<SecretSummary>& allSummaries() const override;
    const std::vector<TrashEntry>& trashEntries() const override;
    const std::map<std::string, ProjectMetadata>& projectMetadata() const override;
    const std::optional<SecretSummary>& orphanedSummary() const override;
    void setOrphanedSummary(std::optional<SecretSummary> value) override;
    std::optional<double> nextPosition(const std::string& project) const override;

    const std::optional<std::string>& selectedProject() const override;
    void setSelectedProject(std::optional<std::string> value) override;
    void setSelectedSecretIDs(std::set<std::string> value) override;
    std::optional<SecretSummary> selectedSummary() const override;
    bool detailHasUnsavedChanges() const override;
    void unsavedChangesBegan() override;

    // Gates.
    bool sheetGateOpen() const;
    std::string addSecretProjectDefault() const override;

    // Services.
    std::shared_ptr<SecretStore> store_;
    // The namespace the tool's links must name: "test" in the test namespace, else "default".
    std::string linkNamespace_;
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
    TrashFile trashFile_;
    GitRunner gitRunner_;
    Now now_;

    // The host interfaces of loading, moving and setup, answered from this model's public face.
    std::unique_ptr<LibraryLink> libraryLink_;
    std::unique_ptr<MovingLink> movingLink_;
    std::unique_ptr<OnboardingLink> onboardingLink_;

    // Loaded data.
    std::unique_ptr<LibraryModel> library_;

    // Selection, navigation and search.
    std::unique_ptr<SelectionModel> selection_;

    // Alerts, confirmations and undo.
    std::optional<AppAlert> alert_;

    // Sheets and typed input.
    std::unique_ptr<SheetsModel> sheets_;

    // Adding and editing secrets, projects and copying.
    std::unique_ptr<EditingModel> editingArea_;

    // Import, export and file changes.
    std::unique_ptr<ImportModel> importArea_;
    std::unique_ptr<ExportModel> exportArea_;
    std::unique_ptr<FileChangesModel> fileChangesArea_;

    // Setup and the wait for arrivals.
    std::unique_ptr<OnboardingModel> onboardingArea_;

    // Deleting, undo, Recently Deleted and moving.
    std::unique_ptr<DeletionModel> deletionArea_;
    std::unique_ptr<MovingModel> movingArea_;
};

} // namespace orrindel
