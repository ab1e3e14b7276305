/*
 * Exports a project's values to an .env file, from opening the export to the summary afterwards.
 * The state lives in pendingExport_: startExport fills it, a background check adds what git says,
 * and approval authenticates, reads everything again and writes. Methods change a copy of the
 * session and hand it to setPendingExport. Answers that arrive late are matched by the session's
 * id, so one meant for an earlier export changes nothing. A session stays open after a failure,
 * with its problem shown.
 */
#include "app/application/AppModel.h"

#include "app/filechanges/DisplayPath.h"
#include "app/transfer/ExportTexts.h"
#include "app/transfer/ProjectExport.h"
#include "core/files/FileEdit.h"
#include "core/files/GitIgnoreCheck.h"
#include "core/tool/HandOffRequest.h"

#include <QPointer>
#include <QString>

#include <algorithm>

namespace orrindel {

namespace {

const char* const kCantExportNow = "Can't export now";

QString folderKey(const std::string& project) {
    // One setting per project: "web" is kept under "exportFolder.web".
    return QStringLiteral("exportFolder.") + QString::fromStdString(project);
}

// What git says about the export's file, found in the background.
struct GitAnswer {
    // Empty when no repository was found; then no rule is looked up either.
    std::optional<std::filesystem::path> root;
    GitStatus status = GitStatus::unknown;
    std::optional<std::string> rule;
};

} // namespace

// Runs work on the pool and then delivers finish through the mailbox. Both are made on first use
// and kept for later exports.
void AppModel::runExportWork(std::function<void()> work, std::function<void()> finish) {
    if (!exportMailbox_)
        exportMailbox_ = std::make_shared<Mailbox>(this);
    if (!exportWorker_)
        exportWorker_ = std::make_unique<ThreadPoolRunner>();
    exportWorker_->run(WorkPriority::userInitiated, exportMailbox_, std::move(work),
                       std::move(finish));
}

// Checks the request from a link in order, from what it names to whether an export can start now.
// Gives back the alert that was raised, or nothing when the export has opened.
std::optional<AppAlert> AppModel::handleExportLink(const std::string& link) {
    auto refuse = [this](std::string title, std::string message) {
        AppAlert refusal = AppAlert::make(std::move(title), std::move(message));
        setAlert(refusal);
        return std::optional<AppAlert>(std::move(refusal));
    };
    const std::string unreadable =
        "The link from kelto export didn't name a project and .env file in this Orrindel.";
    auto request = ExportRequest::fromUrl(link, linkNamespace_);
    if (!request)
        return refuse("Can't export", unreadable);
    std::vector<std::string> listed;
    try {
        // The project has to be one the store lists. A store that can't be read gets the same
        // answer as an unknown project.
        listed = store_->listProjects();
    } catch (...) {
        return refuse("Can't export", unreadable);
    }
    if (std::find(listed.begin(), listed.end(), request->project) == listed.end())
        return refuse("Can't export", unreadable);
    if (pendingExport_)
        return refuse("An export is already open",
                      "Finish or cancel it, then run kelto export again.");
    if (showsOnboarding())
        return refuse(kCantExportNow, "Finish or skip setup first, then run kelto export again.");
    if (!canStartExport())
        return refuse(kCantExportNow, pausedExportMessage("run kelto export again"));
    // startExport has already reported its own failure, so the alert now showing is passed on.
    if (!startExport(request->project, std::filesystem::path(request->path)))
        return alert_;
    return std::nullopt;
}

bool AppModel::startExport(const std::string& project, const std::filesystem::path& file) {
    if (!canStartExport() || pendingExport_) {
        setAlert(AppAlert::make(kCantExportNow, pausedExportMessage("export again")));
        return false;
    }
    // A summary left from the last export would be out of place once a new one opens.
    setExportSummary(std::nullopt);
    ExportSession session;
    try {
        // Destination and plan are what the user is shown; finishApproval compares both with a
        // fresh reading before it writes.
        session.destination = EnvFileWriter::destination(file);
        session.plan = ProjectExport::planOf(*store_, project, EnvExportKind::values, now_());
    } catch (const std::exception& error) {
        showError(error);
        return false;
    }
    session.id = QUuid::createUuid();
    session.project = project;
    // The session must be in place before the check starts, since the check takes its id and file
    // from there.
    setPendingExport(std::move(session));
    startExportGitCheck();
    return true;
}

void AppModel::startExportGitCheck(std::function<void()> afterwards) {
    if (!pendingExport_)
        return;
    // Id and file are copied out because the session may be changed or gone while the work runs in
    // the background.
    const QUuid id = pendingExport_->id;
    const std::filesystem::path file = pendingExport_->file();
    const QUuid task = QUuid::createUuid();
    exportGitCheck_ = task;
    // Shared by the two steps: the work fills it, and finish reads it once the work is done.
    auto answer = std::make_shared<GitAnswer>();
    runExportWork(
        [answer, file, runner = gitRunner_] {
            try {
                answer->root = GitIgnoreCheck::repositoryRoot(file.parent_path(), runner);
                answer->status = GitIgnoreCheck::status(file, runner);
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
            // Copied from the session as it is now, not as it was when the check began, so changes
            // made meanwhile survive.
            ExportSession session = *pendingExport_;
            session.git = answer->status;
            session.repoRoot = answer->root;
            session.gitignoreRule = answer->rule;
            session.gitChecking = false;
            setPendingExport(std::move(session));
            // Called after the answer is stored, so the callback sees the new status; it is not
            // called for an export that has gone.
            if (afterwards)
                afterwards();
        });
}

// Names the file relative to the repository when that is known, and otherwise relative to its own
// folder.
std::string AppModel::gitRmCachedHint(const ExportSession& session) const {
    const std::filesystem::path file = session.file();
    if (session.repoRoot)
        if (auto relative = GitIgnoreCheck::relativePath(file, *session.repoRoot))
            return ExportTexts::untrackCommand(session.repoRoot->string(), *relative);
    return ExportTexts::untrackCommand(session.destination.folder.string(),
                                       session.destination.name);
}

void AppModel::addGitignoreRule() {
    // A rule makes sense only once git has answered that the file is not ignored, and within a
    // known repository.
    if (!pendingExport_ || pendingExport_->git != GitStatus::notIgnored ||
        pendingExport_->gitChecking || !pendingExport_->repoRoot)
        return;
    ExportSession session = *pendingExport_;
    if (!session.gitignoreRule) {
        session.notice = session.destination.name +
                         " can't be written as a .gitignore rule. Rename it, or ignore it by hand.";
        setPendingExport(std::move(session));
        return;
    }
    const std::string rule = *session.gitignoreRule;
    try {
        const FileEditPlan plan =
            FileEdit::plan(*session.repoRoot / ".gitignore", "Added " + rule + " to .gitignore",
                           std::nullopt, [&rule](const std::optional<Bytes>& current) {
                               // Appends the rule on a line of its own. A file ending in "build"
                               // without a line break first gets one, so the rule doesn't run into
                               // "build"; a missing or empty file ends up with just the rule and
                               // its break.
                               Bytes bytes = current.value_or(Bytes{});
                               if (!bytes.empty() && bytes.back() != '\n')
                                   bytes.push_back('\n');
                               bytes.insert(bytes.end(), rule.begin(), rule.end());
                               bytes.push_back('\n');
                               return bytes;
                           });
        FileEdit::apply(plan, history_);
    } catch (const std::exception& error) {
        // The history is reloaded on failure as well as on success.
        reloadFileHistory();
        session.problem = error.what();
        setPendingExport(std::move(session));
        return;
    }
    reloadFileHistory();
    session.problem.reset();
    session.notice = "Added " + rule + " to .gitignore. Undo it in Settings > File Changes.";
    // Marks the old answer as outdated: approveExport and another call of this method do nothing
    // until the new check sets it back.
    session.gitChecking = true;
    const QUuid id = session.id;
    setPendingExport(std::move(session));
    // Adding a rule doesn't prove that the file is ignored, since a later negated pattern can
    // include it again. Git is asked once more, and the notice is corrected if it still says no.
    startExportGitCheck([this, id, rule] {
        if (!pendingExport_ || pendingExport_->id != id ||
            pendingExport_->git == GitStatus::ignored)
            return;
        ExportSession later = *pendingExport_;
        later.notice =
            "Added " + rule + " to .gitignore, but another rule still includes this file.";
        setPendingExport(std::move(later));
    });
}

// Asks the user to authenticate for exactly this export; done hears true only when the file has
// been written.
void AppModel::approveExport(std::function<void(bool)> done) {
    // Refers to done, so it is used only before done is moved into the callback below.
    auto answer = [&done](bool written) {
        if (done)
            done(written);
    };
    // One approval at a time, and none before git's answer is in, so that the user decides knowing
    // it.
    if (exportApproving_ || !pendingExport_ || pendingExport_->gitChecking) {
        answer(false);
        return;
    }
    setExportApproving(true);
    const ExportSession& session = *pendingExport_;
    const std::string count = ExportTexts::keyCount(session.plan);
    const std::string path = displayPathInHome(session.file(), home_);
    // The prompt says what is about to happen, and whether a file already there will be replaced.
    const std::string reason =
        session.destination.existing
            ? "replace " + path + " with " + count + " from " + session.project
            : "export " + count + " from " + session.project + " to " + path;
    // The id is captured by value, as the session may be replaced while the prompt is up.
    authenticateFresh_(reason, [model = QPointer<AppModel>(this), id = session.id,
                                done = std::move(done)](bool granted) {
        if (!model) {
            if (done)
                done(false);
            return;
        }
        model->finishApproval(id, granted, done);
    });
}

void AppModel::finishApproval(const QUuid& id, bool granted,
                              const std::function<void(bool)>& done) {
    auto answer = [&done](bool written) {
        if (done)
            done(written);
    };
    // Cleared before anything else, so that each way out below leaves the export open to another
    // approval.
    setExportApproving(false);
    // An export cancelled or replaced during the prompt is not written, even though access was
    // granted.
    if (!granted || !pendingExport_ || pendingExport_->id != id) {
        answer(false);
        return;
    }
    ExportSession session = *pendingExport_;
    // Values are read again now: nothing read before the authentication is written.
    ProjectExport::Rendering rendering;
    EnvDestination destination;
    try {
        rendering = ProjectExport::render(*store_, session.project, EnvExportKind::values, now_());
        destination = EnvFileWriter::destination(session.file());
    } catch (const std::exception& error) {
        failApproval(std::move(session), error);
        answer(false);
        return;
    }
    // What was approved no longer matches what would be written. The session takes on the new
    // state and says so, and nothing is written until the user approves again.
    if (rendering.plan() != session.plan || destination != session.destination) {
        session.plan = rendering.plan();
        session.destination = std::move(destination);
        session.problem = ExportTexts::changedSinceOpened;
        setPendingExport(std::move(session));
        answer(false);
        return;
    }
    try {
        // Whether a file may be replaced follows from the destination just compared with the
        // approved one. Mode 0600 lets only the file's owner read and write it.
        EnvFileWriter::write(rendering.text(), destination, destination.existing.has_value(), 0600,
                             trashFile_);
    } catch (const std::exception& error) {
        failApproval(std::move(session), error);
        answer(false);
        return;
    }
    // The session closes before the summary is set, since presentExportSummary waits while an
    // export is pending.
    setPendingExport(std::nullopt);
    exportGitCheck_.reset();
    setExportSummary(AppAlert::make("Exported " + ExportTexts::keyCount(rendering.plan()),
                                    displayPathInHome(destination.fileURL(), home_) +
                                        " holds them in plain text. Delete it when you no "
                                        "longer need it."));
    answer(true);
}

// Keeps the export open with the error as its problem, so the user can try again.
void AppModel::failApproval(ExportSession session, const std::exception& error) {
    // Someone else's file in the way: show what is there now, so the sheet offers Replace.
    if (auto writeError = dynamic_cast<const EnvWriteError*>(&error);
        writeError &&
        (writeError->kind() == EnvWriteError::Case::exists ||
         writeError->kind() == EnvWriteError::Case::changedSincePreview) &&
        writeError->first() == session.destination.name) {
        // If this reading fails too, the old destination stays and the first error is still the
        // one shown.
        try {
            session.destination = EnvFileWriter::destination(session.file());
        } catch (const std::exception&) {
        }
    }
    session.problem = error.what();
    setPendingExport(std::move(session));
}

// A git check or an authentication still running is not stopped; its answer finds no session with
// its id and is dropped.
void AppModel::cancelExport() {
    setPendingExport(std::nullopt);
    exportGitCheck_.reset();
}

// Turns the summary into an alert once no export is open. It is cleared first, so it is presented
// once.
void AppModel::presentExportSummary() {
    if (pendingExport_ || !exportSummary_)
        return;
    AppAlert summary = *exportSummary_;
    setExportSummary(std::nullopt);
    setAlert(std::move(summary));
}

std::filesystem::path AppModel::exportFolder(const std::string& project) const {
    // An empty setting counts as none, and the home folder is used.
    if (auto stored = defaults_->text(folderKey(project)); stored && !stored->isEmpty())
        return std::filesystem::path(stored->toStdString());
    return home_;
}

void AppModel::rememberExportFolder(const std::string& project,
                                    const std::filesystem::path& folder) {
    defaults_->setText(folderKey(project), QString::fromStdString(folder.string()));
}

} // namespace orrindel
