#pragma once

#include "app/model/AppAlert.h"
#include "app/model/ChangeSignal.h"
#include "app/model/ValueAccess.h"
#include "app/transfer/ExportSession.h"
#include "core/files/EnvFileWriter.h"
#include "core/files/GitRunner.h"
#include "core/store/Date.h"

#include <QObject>
#include <QUuid>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orrindel {

class BackgroundRunner;
class ExportHost;
class Mailbox;
class Panels;
class SettingsStore;

// The export flows of one application: the Export sheet's open export of a project's own
// variables to a .env file, copying them as .env lines, and writing a .env.example. Lives on
// the main thread; each member that views follow has its own change signal, emitted when an
// assignment changed it, followed by `changed`.
class ExportModel : public QObject {
    Q_OBJECT

  public:
    // What the application hands the export flows; the references must outlive the model.
    struct Services {
        ExportHost& host;
        SettingsStore& defaults;
        Panels& panels;
        std::filesystem::path home;
        std::function<Date()> now;
        AuthenticateFresh authenticateFresh;
        CopySecretText copySecretText;
        EnvFileWriter::Trash trashFile;
        GitRunner gitRunner;
        // The namespace the tool's links must name.
        std::string linkNamespace;
    };

    explicit ExportModel(Services services, QObject* parent = nullptr);
    ~ExportModel() override;

    Panels& panels() const { return services_.panels; }
    const std::filesystem::path& home() const { return services_.home; }
    // Nothing else that is open keeps an export from opening now.
    bool canStartExport() const;

    // A copy or an export waits for the owner's authentication.
    bool exportApproving() const { return exportApproving_; }
    void setExportApproving(bool value);
    // The open export; the window shows it as the Export sheet.
    const std::optional<ExportSession>& pendingExport() const { return pendingExport_; }
    void setPendingExport(std::optional<ExportSession> value);
    // The latest git check of the open export. Clearing it cancels nothing: a late answer is
    // dropped because its export is no longer the open one.
    const std::optional<QUuid>& exportGitCheck() const { return exportGitCheck_; }
    void setExportGitCheck(std::optional<QUuid> value) { exportGitCheck_ = value; }
    // A .env.example write that waits for the user's confirmation.
    const std::optional<PendingExampleReplace>& pendingExampleReplace() const {
        return pendingExampleReplace_;
    }
    void setPendingExampleReplace(std::optional<PendingExampleReplace> value);
    // The summary of a finished export, shown once its sheet has gone.
    const std::optional<AppAlert>& exportSummary() const { return exportSummary_; }
    void setExportSummary(std::optional<AppAlert> value);
    // What a copy as .env lines or a .env.example write did, shown as an alert of its own.
    const std::optional<AppAlert>& exportNotice() const { return exportNotice_; }
    void setExportNotice(std::optional<AppAlert> value);

    // An orrindel://export link from `kelto export`: opens the export, or refuses with an alert,
    // which it also gives back (nothing when the export opened).
    std::optional<AppAlert> handleExportLink(const std::string& link);
    // Opens an export of the project's own variables to the file and starts the git check;
    // false when it showed an alert instead.
    bool startExport(const std::string& project, const std::filesystem::path& file);
    // Asks git about the open export's file in the background; `afterwards` runs once the
    // answer has been stored, only while that export is still open.
    void startExportGitCheck(std::function<void()> afterwards = {});
    // The command that stops git tracking the open export's file.
    std::string gitRmCachedHint(const ExportSession& session) const;
    // Appends the rule that ignores the open export's file to the repository's .gitignore.
    void addGitignoreRule();
    // Writes the open export after a fresh authentication; done gets true when it was written.
    void approveExport(std::function<void(bool)> done = {});
    // Closes the open export without writing; a running git check's answer is dropped.
    void cancelExport();
    // Moves the summary of a finished export into the alert once the export is closed.
    void presentExportSummary();
    // The folder last chosen for the project's exports, else the home folder.
    std::filesystem::path exportFolder(const std::string& project) const;
    void rememberExportFolder(const std::string& project, const std::filesystem::path& folder);
    // Copies the project's own variables as .env lines after a fresh authentication; done gets
    // true when text was copied.
    void copyExportAsEnv(const std::string& project, std::function<void(bool)> done = {});
    // Writes the project's names to a .env.example, asking first (pendingExampleReplace) when
    // it would replace a file or git has one that isn't there; done runs at the end.
    void exportExample(const std::string& project, const std::filesystem::path& file,
                       std::function<void()> done = {});
    // Throws the error of the step that failed.
    void writeExample(const std::string& project, const EnvDestination& destination);
    // Takes the record by value: callers pass the one in `pendingExampleReplace`, which this
    // clears.
    void replaceExample(PendingExampleReplace confirmed);

  signals:
    void exportApprovingChanged();
    void pendingExportChanged();
    void pendingExampleReplaceChanged();
    void exportSummaryChanged();
    void exportNoticeChanged();
    // After each of the signals above.
    void changed();

  private:
    template <class T, class Signal> void assign(T& member, T value, Signal signal) {
        assignAndNotify(*this, member, std::move(value), signal);
    }

    // Runs work in the background for the export flows; its end comes back on this thread.
    void runExportWork(std::function<void()> work, std::function<void()> finish);
    void finishApproval(const QUuid& id, bool granted, const std::function<void(bool)>& done);
    void failApproval(ExportSession session, const std::exception& error);

    Services services_;
    bool exportApproving_ = false;
    std::optional<ExportSession> pendingExport_;
    std::optional<QUuid> exportGitCheck_;
    std::optional<PendingExampleReplace> pendingExampleReplace_;
    std::optional<AppAlert> exportSummary_;
    std::optional<AppAlert> exportNotice_;
    // Closed first thing in the destructor, so a late answer of git is dropped.
    std::shared_ptr<Mailbox> exportMailbox_;
    std::unique_ptr<BackgroundRunner> exportWorker_;
};

} // namespace orrindel
