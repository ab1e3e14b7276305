#pragma once

#include "app/filechanges/FileReviewRequest.h"
#include "app/filechanges/PendingFileEdit.h"
#include "app/model/AppAlert.h"
#include "app/model/ChangeSignal.h"
#include "core/files/FileHistory.h"
#include "core/files/FileHistoryEntry.h"
#include "core/files/Shell.h"
#include "core/files/ShellPath.h"
#include "core/store/Date.h"

#include <QObject>
#include <QUuid>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orrindel {

class BackgroundRunner;
class Clipboard;
class FileChangesHost;
class Mailbox;
class ScheduledWake;
class Scheduler;
class SettingsStore;

// The reviewed changes of the user's files (shell start-up files, agents' instruction files,
// undoing a recorded change), the File History they leave, installing the `kelto` command with
// its PATH check, and the launch checks of the File History. Lives on the main thread; each
// member that views follow has its own change signal, emitted when an assignment changed it,
// followed by `changed`.
class FileChangesModel : public QObject {
    Q_OBJECT

  public:
    // What the application hands the file changes; the references must outlive the model.
    struct Services {
        FileChangesHost& host;
        SettingsStore& defaults;
        Scheduler& scheduler;
        Clipboard& clipboard;
        FileHistory history;
        std::filesystem::path home;
        std::function<Date()> now;
        // Runs the login shell for the PATH check, from background work; never touches the
        // model. Empty: no check (the test namespace).
        ShellPath::Runner shellPathRunner;
        // The application's executable, which the command link leads to; none when it can't
        // be found.
        std::optional<std::filesystem::path> executable;
    };

    explicit FileChangesModel(Services services, QObject* parent = nullptr);
    ~FileChangesModel() override;

    const FileHistory& history() const { return services_.history; }
    const std::filesystem::path& home() const { return services_.home; }
    const std::function<Date()>& now() const { return services_.now; }
    // The PATH check can ask the login shell (never in the test namespace).
    bool canCheckShellPath() const { return static_cast<bool>(services_.shellPathRunner); }

    // --- File History (FileChangesModel.cpp) ---------------------------------------------
    const std::vector<FileHistoryEntry>& fileHistory() const { return fileHistory_; }
    void setFileHistory(std::vector<FileHistoryEntry> value);
    // An entry was imported from a side copy that is still there.
    bool hasLegacyBackups() const { return hasLegacyBackups_; }
    void setHasLegacyBackups(bool value);
    // Reads the File History again; notifies only when the list differs.
    void reloadFileHistory();
    // The alert of the settings window's File Changes tab.
    const std::optional<AppAlert>& settingsAlert() const { return settingsAlert_; }
    void setSettingsAlert(std::optional<AppAlert> value);

    // --- The review queue (FileChangesModel+Review.cpp) ----------------------------------
    // The review queue; windows show only its first edit.
    const std::vector<PendingFileEdit>& pendingFileEdits() const { return pendingFileEdits_; }
    void setPendingFileEdits(std::vector<PendingFileEdit> value);
    const std::vector<std::string>& fileEditResults() const { return fileEditResults_; }
    void setFileEditResults(std::vector<std::string> value);
    const std::string& pendingFileEditTitle() const { return pendingFileEditTitle_; }
    void setPendingFileEditTitle(std::string value);
    const std::optional<std::string>& fileEditIntro() const { return fileEditIntro_; }
    void setFileEditIntro(std::optional<std::string> value);
    // The review and its summary belong to the settings window.
    bool reviewsInSettings() const { return reviewsInSettings_; }
    void setReviewsInSettings(bool value);
    // The summary of a finished review, shown once its sheet has gone.
    const std::optional<AppAlert>& fileEditSummary() const { return fileEditSummary_; }
    void setFileEditSummary(std::optional<AppAlert> value);

    // A file change waits for review or for its summary, or the PATH check runs.
    bool hasFileReviewOpen() const;
    std::optional<FileReviewItem> fileReviewItem() const;
    // Replaces the queue with the request's edits, adds its lines after any already collected
    // and builds the summary at once when there is nothing to review. Showing that summary is
    // left to the caller.
    void openFileReview(FileReviewRequest request);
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

    // --- Agents (FileChangesModel+AgentInstructions.cpp) ---------------------------------
    // Queues one edit for each installed agent's instruction file.
    void addAgentInstructions(std::optional<std::filesystem::path> home = std::nullopt);
    // Puts the setup prompt for other agents on the clipboard; false when it was refused
    // because another change is open.
    bool copySetupPrompt();

    // --- Undo and the launch checks (FileChangesModel+Undo.cpp, +LaunchChecks.cpp) -------
    // Queues, for review in Settings, the change that puts the entry's saved copy back.
    void undoFileChange(const FileHistoryEntry& entry);
    // Interrupted writes are reported once; old side copies are imported.
    void reportInterruptedWrites(std::optional<std::filesystem::path> home = std::nullopt);
    void importLegacyCopies(std::optional<std::filesystem::path> home = std::nullopt);

    // --- The kelto command and the PATH check (FileChangesModel+InstallCommand.cpp) ------
    bool checkingShellPath() const { return checkingShellPath_; }
    void setCheckingShellPath(bool value);
    // The PATH check's sheet is wanted: the check has taken a while.
    bool showsPathCheck() const { return showsPathCheck_; }
    void setShowsPathCheck(bool value);
    // The PATH check's sheet is on screen; its window says so when it shows and closes it.
    bool pathCheckSheetOnScreen() const { return pathCheckSheetOnScreen_; }
    void setPathCheckSheetOnScreen(bool value) { pathCheckSheetOnScreen_ = value; }
    // Links ~/.local/bin/kelto to the application, then asks the login shell for its PATH in
    // the background and proposes the start-up file edits. True when a check was started.
    bool installCommand(std::optional<std::filesystem::path> home,
                        std::optional<std::string> loginShell);
    void applyPathCheckResult(Shell shell, const std::filesystem::path& home,
                              const std::filesystem::path& folder, const std::string& message,
                              const std::string& hint, const std::optional<std::string>& path,
                              bool onScreen);
    void cancelPathCheck();

  signals:
    void fileHistoryChanged();
    void hasLegacyBackupsChanged();
    void settingsAlertChanged();
    void pendingFileEditsChanged();
    void fileEditResultsChanged();
    void pendingFileEditTitleChanged();
    void fileEditIntroChanged();
    void reviewsInSettingsChanged();
    void fileEditSummaryChanged();
    void checkingShellPathChanged();
    void showsPathCheckChanged();
    // After each of the signals above.
    void changed();

  private:
    template <class T, class Signal> void assign(T& member, T value, Signal signal) {
        assignAndNotify(*this, member, std::move(value), signal);
    }

    // Ends the running PATH check's state; gives whether its sheet was on screen.
    bool endPathCheck();

    Services services_;
    std::vector<FileHistoryEntry> fileHistory_;
    bool hasLegacyBackups_ = false;
    std::optional<AppAlert> settingsAlert_;
    std::vector<PendingFileEdit> pendingFileEdits_;
    std::vector<std::string> fileEditResults_;
    std::string pendingFileEditTitle_;
    std::optional<std::string> fileEditIntro_;
    bool reviewsInSettings_ = false;
    std::optional<AppAlert> fileEditSummary_;
    bool checkingShellPath_ = false;
    bool showsPathCheck_ = false;

    // The running PATH check.
    std::unique_ptr<ScheduledWake> pathCheckSheetWake_;
    std::optional<QUuid> pathCheckID_;
    std::optional<std::string> pathCheckIntro_;
    double pathCheckSheetDelay_ = 0.25;
    bool pathCheckSheetOnScreen_ = false;
    // Closed first thing in the destructor, so a late answer of the login shell is dropped.
    std::shared_ptr<Mailbox> pathCheckMailbox_;
    std::unique_ptr<BackgroundRunner> pathCheckWorker_;
};

} // namespace orrindel
