/*
 * Carries the export of a project to a .env file as one session in pendingExport_. startExport,
 * called directly or through handleExportLink, fills in destination and plan and starts a
 * background git check; addGitignoreRule may edit .gitignore and check again; approveExport
 * authenticates, and finishApproval renders, compares and writes. Later steps change a copy of the
 * session and put it back through setPendingExport, and answers that arrive late are matched by
 * the session's id. The summary of a finished export waits until presentExportSummary hands it to
 * the host.
 */
#include "app/transfer/ExportModel.h"

#include "app/transfer/ExportHost.h"

#include "app/model/BackgroundRunner.h"
#include "app/model/DisplayPath.h"
#include "app/model/Mailbox.h"
#include "app/model/SettingsStore.h"
#include "app/model/ShownText.h"
#include "app/transfer/ExportTexts.h"
#include "app/transfer/ProjectExport.h"
#include "app/transfer/TransferTexts.h"
#include "core/files/FileEdit.h"
#include "core/files/GitIgnoreCheck.h"
#include "core/tool/HandOffRequest.h"

#include <QPointer>
#include <QString>

#include <algorithm>

namespace orrindel {

namespace {

const char* const kCantExportNow = "Can't export now";

// Project "api" gives "exportFolder.api", so each project has a folder of its own.
QString folderKey(const std::string& project) {
    return QStringLiteral("exportFolder.") + QString::fromStdString(project);
}

// What git says about the export's file, found in the background.
struct GitAnswer {
    std::optional<std::filesystem::path> root;
    GitStatus status = GitStatus::unknown;
    // Looked for only when root is known. Without it addGitignoreRule changes no file and tells
    // the user to ignore the export by hand.
    std::optional<std::string> rule;
};

} // namespace

ExportModel::ExportModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

ExportModel::~ExportModel() {
    // The finishing callbacks hold a bare this, so the mailbox they come back through is closed
    // before the members go.
    if (exportMailbox_)
        exportMailbox_->close();
}

bool ExportModel::canStartExport() const {
    return services_.host.canStartExport();
}

void ExportModel::setExportApproving(bool value) {
    assign(exportApproving_, value, &ExportModel::exportApprovingChanged);
}

void ExportModel::setPendingExport(std::optional<ExportSession> value) {
    assign(pendingExport_, std::move(value), &ExportModel::pendingExportChanged);
}

void ExportModel::setPendingExampleReplace(std::optional<PendingExampleReplace> value) {
    assign(pendingExampleReplace_, std::move(value), &ExportModel::pendingExampleReplaceChanged);
}

void ExportModel::setExportSummary(std::optional<AppAlert> value) {
    assign(exportSummary_, std::move(value), &ExportModel::exportSummaryChanged);
}

void ExportModel::setExportNotice(std::optional<AppAlert> value) {
    assign(exportNotice_, std::move(value), &ExportModel::exportNoticeChanged);
}

// The mailbox and the worker are made on first use. work runs in the background and must not touch
// this model, so callers give it copies and a shared answer; finish is the place to use the model.
void ExportModel::runExportWork(std::function<void()> work, std::function<void()> finish) {
    if (!exportMailbox_)
        exportMailbox_ = std::make_shared<Mailbox>(this);
    if (!exportWorker_)
        exportWorker_ = std::make_unique<ThreadPoolRunner>();
    exportWorker_->run(WorkPriority::userInitiated, exportMailbox_, std::move(work),
                       std::move(finish));
}

// Returns the refusal it also set as the host's alert, or nothing when the export opened. The link
// is checked before the application's state, so a bad link is reported as such even during setup.
std::optional<AppAlert> ExportModel::handleExportLink(const std::string& link) {
    auto refuse = [this](std::string title, std::string message) {
        AppAlert refusal = AppAlert::make(std::move(title), std::move(message));
        services_.host.setAlert(refusal);
        return std::optional<AppAlert>(std::move(refusal));
    };
    // One message for a link that can't be parsed, a store that can't be listed and a project that
    // isn't there.
    const std::string unreadable =
        "The link from kelto export didn't name a project and .env file in this Orrindel.";
    auto request = ExportRequest::fromUrl(link, services_.linkNamespace);
    if (!request)
        return refuse("Can't export", unreadable);
    std::vector<std::string> listed;
    try {
        listed = services_.host.store().listProjects();
    } catch (...) {
        return refuse("Can't export", unreadable);
    }
    if (std::find(listed.begin(), listed.end(), request->project) == listed.end())
        return refuse("Can't export", unreadable);
    // startExport refuses this case too, but with the host's general message; asking first gives
    // the user the exact reason.
    if (pendingExport_)
        return refuse("An export is already open",
                      "Finish or cancel it, then run kelto export again.");
    if (services_.host.showsOnboarding())
        return refuse(kCantExportNow, "Finish or skip setup first, then run kelto export again.");
    if (!canStartExport())
        return refuse(kCantExportNow, services_.host.pausedExportMessage("run kelto export again"));
    // startExport has set the host's alert by the time it returns false, so that alert is the
    // refusal to return.
    if (!startExport(request->project, std::filesystem::path(request->path)))
        return services_.host.alert();
    return std::nullopt;
}

bool ExportModel::startExport(const std::string& project, const std::filesystem::path& file) {
    if (!canStartExport() || pendingExport_) {
        services_.host.setAlert(
            AppAlert::make(kCantExportNow, services_.host.pausedExportMessage("export again")));
        return false;
    }
    setExportSummary(std::nullopt);
    // Destination and plan are both found before the session is put in place, so an error leaves
    // no half-filled export open.
    ExportSession session;
    try {
        session.destination = EnvFileWriter::destination(file);
        session.plan = ProjectExport::planOf(services_.host.store(), project, EnvExportKind::values,
                                             services_.now());
    } catch (const std::exception& error) {
        services_.host.showError(error);
        return false;
    }
    // A new id for every export, even of the same project and file, so that a git answer or an
    // approval meant for an earlier one doesn't match.
    session.id = QUuid::createUuid();
    session.project = project;
    setPendingExport(std::move(session));
    // Has to follow setPendingExport: the check takes its id and file from pendingExport_ and does
    // nothing without one.
    startExportGitCheck();
    return true;
}

// afterwards runs once git's answer is in the session, and not at all when the export was
// cancelled or replaced meanwhile.
void ExportModel::startExportGitCheck(std::function<void()> afterwards) {
    if (!pendingExport_)
        return;
    const QUuid id = pendingExport_->id;
    const std::filesystem::path file = pendingExport_->file();
    const QUuid task = QUuid::createUuid();
    exportGitCheck_ = task;
    auto answer = std::make_shared<GitAnswer>();
    runExportWork(
        [answer, file, runner = services_.gitRunner] {
            // An error in any of the three steps drops the whole answer, so a root found before it
            // isn't kept beside a status that was never read.
            try {
                answer->root = GitIgnoreCheck::repositoryRoot(file.parent_path(), runner);
                answer->status = GitIgnoreCheck::status(file, runner);
                // The rule is worked out from the repository's root because addGitignoreRule
                // writes it to the .gitignore there.
                if (answer->root)
                    answer->rule = GitIgnoreCheck::ignoreLine(file, *answer->root);
            } catch (const std::exception&) {
                *answer = GitAnswer{};
            }
        },
        [this, id, answer, afterwards = std::move(afterwards)] {
            // An export that was cancelled or replaced meanwhile takes no old answer.
            if (!pendingExport_ || pendingExport_->id != id)
                return;
            ExportSession session = *pendingExport_;
            session.git = answer->status;
            session.repoRoot = answer->root;
            session.gitignoreRule = answer->rule;
            session.gitChecking = false;
            setPendingExport(std::move(session));
            if (afterwards)
                afterwards();
        });
}

// Names the file by its path from the repository's root when that is known and a relative path
// exists; otherwise by its bare name in its own folder.
std::string ExportModel::gitRmCachedHint(const ExportSession& session) const {
    const std::filesystem::path file = session.file();
    if (session.repoRoot)
        if (auto relative = GitIgnoreCheck::relativePath(file, *session.repoRoot))
            return ExportTexts::untrackCommand(session.repoRoot->string(), *relative);
    return ExportTexts::untrackCommand(session.destination.folder.string(),
                                       session.destination.name);
}

void ExportModel::addGitignoreRule() {
    // Only a finished check that found the file not ignored, in a known repository, leads to an
    // edit; in other states the call does nothing.
    if (!pendingExport_ || pendingExport_->git != GitStatus::notIgnored ||
        pendingExport_->gitChecking || !pendingExport_->repoRoot)
        return;
    ExportSession session = *pendingExport_;
    if (!session.gitignoreRule) {
        session.notice = shownText(session.destination.name) +
                         " can't be written as a .gitignore rule. Rename it, or ignore it by hand.";
        setPendingExport(std::move(session));
        return;
    }
    const std::string rule = *session.gitignoreRule;
    // File Changes lists the change by this title, showing the rule as the sheet did.
    const std::string shown = ExportTexts::shownRule(rule);
    try {
        const FileEditPlan plan =
            FileEdit::plan(*session.repoRoot / ".gitignore", "Added " + shown + " to .gitignore",
                           std::nullopt, [&rule](const std::optional<Bytes>& current) {
                               // A missing .gitignore counts as empty. If the last line has no
                               // newline, one is added first: "build" and the rule "/.env" become
                               // two lines instead of "build/.env".
                               Bytes bytes = current.value_or(Bytes{});
                               if (!bytes.empty() && bytes.back() != '\n')
                                   bytes.push_back('\n');
                               bytes.insert(bytes.end(), rule.begin(), rule.end());
                               bytes.push_back('\n');
                               return bytes;
                           });
        FileEdit::apply(plan, services_.host.history());
    } catch (const std::exception& error) {
        services_.host.reloadFileHistory();
        session.problem = shownErrorMessage(error);
        setPendingExport(std::move(session));
        return;
    }
    services_.host.reloadFileHistory();
    session.problem.reset();
    session.notice = "Added " + shown + " to .gitignore. Undo it in Settings > File Changes.";
    // approveExport refuses while this is set, so nothing can be approved on the status from
    // before the edit.
    session.gitChecking = true;
    const QUuid id = session.id;
    setPendingExport(std::move(session));
    // The new rule may not be enough: in git, a negated pattern in a deeper .gitignore wins over
    // one at the root. The notice is therefore corrected if the second check doesn't find the file
    // ignored.
    startExportGitCheck([this, id, shown] {
        if (!pendingExport_ || pendingExport_->id != id ||
            pendingExport_->git == GitStatus::ignored)
            return;
        ExportSession later = *pendingExport_;
        later.notice =
            "Added " + shown + " to .gitignore, but another rule still includes this file.";
        setPendingExport(std::move(later));
    });
}

// done gets true only after the file was written. It gets false at once when another approval is
// waiting, no export is open or git is still being asked.
void ExportModel::approveExport(std::function<void(bool)> done) {
    auto answer = [&done](bool written) {
        if (done)
            done(written);
    };
    if (exportApproving_ || !pendingExport_ || pendingExport_->gitChecking) {
        answer(false);
        return;
    }
    setExportApproving(true);
    // Refers into pendingExport_, which may change while the prompt is open. The callback
    // therefore takes a copy of the id, and finishApproval looks the session up again.
    const ExportSession& session = *pendingExport_;
    const std::string count = ExportTexts::keyCount(session.plan);
    const std::string path = displayPathInHome(session.file(), services_.home);
    const std::string reason =
        session.destination.existing
            ? "replace " + path + " with " + count + " from " + session.project
            : "export " + count + " from " + session.project + " to " + path;
    services_.authenticateFresh(reason, [model = QPointer<ExportModel>(this), id = session.id,
                                         done = std::move(done)](bool granted) {
        if (!model) {
            if (done)
                done(false);
            return;
        }
        model->finishApproval(id, granted, done);
    });
}

// Ends the approving state whatever the answer, then drops an approval whose export was cancelled
// or replaced while the prompt was open.
void ExportModel::finishApproval(const QUuid& id, bool granted,
                                 const std::function<void(bool)>& done) {
    auto answer = [&done](bool written) {
        if (done)
            done(written);
    };
    setExportApproving(false);
    if (!granted || !pendingExport_ || pendingExport_->id != id) {
        answer(false);
        return;
    }
    ExportSession session = *pendingExport_;
    // Values are read again now: nothing read before the authentication is written.
    ProjectExport::Rendering rendering;
    EnvDestination destination;
    try {
        rendering = ProjectExport::render(services_.host.store(), session.project,
                                          EnvExportKind::values, services_.now());
        // Looked up again as well, so that a file that appeared, changed or went away since the
        // sheet opened shows in the comparison below.
        destination = EnvFileWriter::destination(session.file());
    } catch (const std::exception& error) {
        failApproval(std::move(session), error);
        answer(false);
        return;
    }
    // The approval covers only what the session showed. On a difference the session takes the
    // current plan and destination, and the user has to approve again; if one key was added, the
    // next prompt counts it.
    if (rendering.plan() != session.plan || destination != session.destination) {
        session.plan = rendering.plan();
        session.destination = std::move(destination);
        session.problem = ExportTexts::changedSinceOpened;
        setPendingExport(std::move(session));
        answer(false);
        return;
    }
    try {
        // The flag is true only when the approved destination had a file, which is when the prompt
        // said "replace". Mode 0600 leaves the values readable by the file's owner alone.
        EnvFileWriter::write(rendering.text(), destination, destination.existing.has_value(), 0600,
                             services_.trashFile);
    } catch (const std::exception& error) {
        failApproval(std::move(session), error);
        answer(false);
        return;
    }
    // The session ends only after the write has succeeded; an error before this keeps it open with
    // its problem, to be tried again.
    setPendingExport(std::nullopt);
    exportGitCheck_.reset();
    setExportSummary(AppAlert::make(
        "Exported " + ExportTexts::keyCount(rendering.plan()),
        TransferTexts::exportedFileHolds(displayPathInHome(destination.fileURL(), services_.home),
                                         rendering.plan().keys.size())));
    answer(true);
}

void ExportModel::failApproval(ExportSession session, const std::exception& error) {
    // Someone else's file in the way: show what is there now, so the sheet offers Replace.
    if (auto writeError = dynamic_cast<const EnvWriteError*>(&error);
        writeError &&
        (writeError->kind() == EnvWriteError::Case::exists ||
         writeError->kind() == EnvWriteError::Case::changedSincePreview) &&
        writeError->first() == session.destination.name) {
        // Done only when the error names the export's own file. If this look fails too, the old
        // destination stays and the write error is still the one shown.
        try {
            session.destination = EnvFileWriter::destination(session.file());
        } catch (const std::exception&) {
        }
    }
    session.problem = shownErrorMessage(error);
    setPendingExport(std::move(session));
}

// Doesn't stop a git check or a prompt under way. Their answers find no session, or one with
// another id, and change nothing in it.
void ExportModel::cancelExport() {
    setPendingExport(std::nullopt);
    exportGitCheck_.reset();
}

// Does nothing while an export is open, so the summary waits. It is copied and cleared before the
// host gets it, so a second call doesn't show it again.
void ExportModel::presentExportSummary() {
    if (pendingExport_ || !exportSummary_)
        return;
    AppAlert summary = *exportSummary_;
    setExportSummary(std::nullopt);
    services_.host.setAlert(std::move(summary));
}

std::filesystem::path ExportModel::exportFolder(const std::string& project) const {
    // A folder never stored and one stored as empty text both fall back to the home folder.
    if (auto stored = services_.defaults.text(folderKey(project)); stored && !stored->isEmpty())
        return std::filesystem::path(stored->toStdString());
    return services_.home;
}

void ExportModel::rememberExportFolder(const std::string& project,
                                       const std::filesystem::path& folder) {
    services_.defaults.setText(folderKey(project), QString::fromStdString(folder.string()));
}

} // namespace orrindel
