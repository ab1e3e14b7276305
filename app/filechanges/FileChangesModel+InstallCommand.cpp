/*
 * Links the command into ~/.local/bin, then finds out whether a new terminal would find it and
 * offers the start-up file edits that help. installCommand does the linking; for a known shell
 * with a runner it starts a background PATH check, whose answer goes to applyPathCheckResult.
 * Without a runner that method is called at once with no answer, and for an unknown shell an alert
 * ends the matter. pathCheckID_ names the running check: cancelPathCheck and endPathCheck clear
 * it, and a callback holding another id does nothing.
 */
#include "app/filechanges/FileChangesModel.h"

#include "app/filechanges/FileChangesHost.h"
#include "app/model/BackgroundRunner.h"
#include "app/model/DisplayPath.h"
#include "app/model/Mailbox.h"
#include "app/model/Scheduler.h"
#include "app/model/SettingsStore.h"
#include "core/files/ShellPath.h"
#include "core/files/ShellRcFile.h"
#include "core/tool/CommandInstaller.h"
#include "core/tool/ShellCompletion.h"

namespace orrindel {

namespace {
const QString kLinkDestinationKey = QStringLiteral("keltoLinkDestination");

const std::string kExportLine = "export PATH=\"$HOME/.local/bin:$PATH\"";

// What to do when a new terminal doesn't find kelto, in the start-up file this shell reads; for
// a shell Orrindel doesn't know, only what is missing.
std::string pathHint(std::optional<Shell> shell, const std::filesystem::path& home) {
    std::string hint = " If a new terminal says command not found, add ~/.local/bin to your PATH.";
    if (!shell)
        return hint;
    hint += " For " + std::string(shellName(*shell)) + ": ";
    if (*shell == Shell::fish)
        return hint + "fish_add_path ~/.local/bin";
    // The single quotes make echo write $HOME and $PATH literally, so they are expanded when a new
    // shell reads the file and not when the user runs this command.
    return hint + "echo '" + kExportLine + "' >> " +
           displayPathInHome(ShellCompletion::rcFile(*shell, home), home);
}

const std::string kNotOnPath =
    " A new terminal doesn't find it yet, because ~/.local/bin isn't on your PATH.";
const std::string kTitle = "kelto installed";
} // namespace

bool FileChangesModel::installCommand(std::optional<std::filesystem::path> home,
                                      std::optional<std::string> loginShell) {
    const std::filesystem::path homeFolder = home.value_or(services_.home);
    // The return value tells only whether a background check was started: true at the very end,
    // false on a refusal, an error or a result that is already shown.
    if (refuseWhileFileChangeOpen("Install kelto Command"))
        return false;
    const auto& executable = services_.executable;
    if (!executable) {
        services_.host.setAlert(
            AppAlert::make("Something went wrong", "Couldn't find the Orrindel executable."));
        return false;
    }
    const std::filesystem::path folder = homeFolder / ".local" / "bin";
    // The destination remembered from the last install, if there is one, is passed to the
    // installer along with the new one.
    std::optional<std::string> previous;
    if (auto stored = services_.defaults.text(kLinkDestinationKey))
        previous = stored->toStdString();
    std::filesystem::path link;
    try {
        link = CommandInstaller::install(*executable, folder, previous);
    } catch (const std::exception& error) {
        services_.host.showError(error);
        return false;
    }
    // Stored only after the install succeeded, so a failure leaves the earlier destination
    // remembered.
    services_.defaults.setText(kLinkDestinationKey, QString::fromStdString(executable->string()));
    const std::string message = "Linked " + link.string() + ".";

    // The shell is known by the last part of its path: "/usr/bin/fish" gives "fish". It stays
    // empty without a login shell or for a name that isn't recognised, so a shell found here also
    // means that loginShell has a value, which the check below relies on.
    std::optional<Shell> shell;
    if (loginShell)
        shell = shellNamed(std::filesystem::path(*loginShell).filename().string());
    const std::string hint = pathHint(shell, homeFolder);
    // Without a known shell there is no start-up file to plan an edit for, so the alert carries
    // the advice for all three supported shells.
    if (!shell) {
        services_.host.setAlert(AppAlert::make(
            kTitle, message + hint +
                        "\n\nFor Tab completion, load the output of `kelto completion zsh`, "
                        "`kelto completion bash` or `kelto completion fish` in your shell's "
                        "setup."));
        return false;
    }
    // No answer about PATH and no sheet on screen: the result shows the hint and can still offer
    // Tab completion.
    if (!services_.shellPathRunner) {
        applyPathCheckResult(*shell, homeFolder, folder, message, hint, std::nullopt, false);
        return false;
    }

    // Both callbacks below carry this id and compare it with pathCheckID_, which tells them
    // whether their check is still the current one.
    const QUuid id = QUuid::createUuid();
    pathCheckID_ = id;
    // Kept for cancelPathCheck, which has none of the local values here but still has to say what
    // was linked.
    pathCheckIntro_ = message + hint;
    setReviewsInSettings(false);
    setCheckingShellPath(true);
    // The sheet only for a check that takes a while; an ended check keeps it away.
    pathCheckSheetWake_ = services_.scheduler.after(pathCheckSheetDelay_, [this, id] {
        if (pathCheckID_ == id)
            setShowsPathCheck(true);
    });
    if (!pathCheckMailbox_)
        pathCheckMailbox_ = std::make_shared<Mailbox>(this);
    if (!pathCheckWorker_)
        pathCheckWorker_ = std::make_unique<ThreadPoolRunner>();
    // Shared by the two callbacks: the first fills it and the second reads it. The first captures
    // copies and not the model, whose members only the second touches.
    auto answer = std::make_shared<std::optional<std::string>>();
    pathCheckWorker_->run(
        WorkPriority::userInitiated, pathCheckMailbox_,
        [answer, runner = services_.shellPathRunner, shellPath = *loginShell, homeFolder] {
            try {
                *answer = ShellPath::loginShellPath(shellPath, homeFolder, runner);
            } catch (const std::exception&) {
                // A check that failed counts as having no answer, so the user gets the general
                // hint instead of an error; the link itself is already made.
                answer->reset();
            }
        },
        [this, id, answer, shell = *shell, homeFolder, folder, message, hint] {
            // A cancelled or superseded check changes nothing.
            if (pathCheckID_ != id)
                return;
            // Ends the check before the review opens, so the checking state and its sheet are
            // cleared first. The returned flag remembers whether the sheet was up.
            const bool onScreen = endPathCheck();
            applyPathCheckResult(shell, homeFolder, folder, message, hint, *answer, onScreen);
        });
    return true;
}

void FileChangesModel::applyPathCheckResult(Shell shell, const std::filesystem::path& home,
                                            const std::filesystem::path& folder,
                                            const std::string& message, const std::string& hint,
                                            const std::optional<std::string>& path, bool onScreen) {
    // Three cases follow. An unknown PATH adds the hint to the intro; a PATH without the folder
    // adds the "doesn't find it yet" sentence and, where possible, an edit; a PATH that has the
    // folder leaves the intro as it is.
    const std::filesystem::path rcFile = ShellCompletion::rcFile(shell, home);
    const std::string rcShown = displayPathInHome(rcFile, home);
    FileReviewRequest request{.inSettings = false, .title = kTitle, .intro = message};

    if (!path) {
        *request.intro += hint;
    } else if (!ShellPath::contains(folder, *path)) {
        *request.intro += kNotOnPath;
        const std::string setupShown = displayPathInHome(ShellPath::setupFile(shell, home), home);
        try {
            FileEditPlan plan = ShellPath::plan(shell, home);
            // The set-up file already has the line and yet the login shell's PATH lacks the
            // folder, so adding it again wouldn't help. The user gets an explanation instead of an
            // edit.
            if (plan.isUnchanged()) {
                request.lines.push_back(setupShown +
                                        " already adds ~/.local/bin to your PATH, but a new "
                                        "terminal still doesn't get it. A line further down may "
                                        "set PATH again.");
            } else {
                // The untrueOnceDone text is the same constant that was added to the intro above,
                // so the two have to be changed together.
                request.edits.push_back(PendingFileEdit{
                    .id = QUuid::createUuid(),
                    .plan = std::move(plan),
                    .title = "PATH in " + setupShown,
                    .confirmTitle = "Add to PATH",
                    .skipNote = "To add it later, add this line to " + setupShown + ":\n" +
                                ShellPath::pathLine(shell),
                    .doneNote = "Open a new terminal window to use kelto. Windows already open "
                                "don't see the change.",
                    .untrueOnceDone = kNotOnPath});
            }
        } catch (const std::exception& error) {
            request.lines.push_back("PATH in " + setupShown + ": failed (" + error.what() + ")");
        }
    }

    // Planned whatever the PATH part came to, and in its own try, so a failure in one leaves the
    // other on offer.
    try {
        FileEditPlan plan = ShellCompletion::plan(shell, home);
        if (plan.isUnchanged()) {
            request.lines.push_back("Tab completion was already in " + rcShown + ".");
        } else {
            // For fish the completion is a file of its own, so the note tells to save the output
            // there; for the others it is a line to add. This plan is made before the PATH edit is
            // applied, and replan lets it be made again from the file as it is then.
            std::string skipNote =
                shell == Shell::fish
                    ? "To add Tab completion later, save the output of `kelto completion fish` "
                      "to " +
                          rcShown + "."
                    : "To add Tab completion later, add this line to " + rcShown + ":\n" +
                          ShellCompletion::rcLine(shell);
            // Named for what it adds: for bash and zsh the PATH edit goes into the same file.
            request.edits.push_back(PendingFileEdit{
                .id = QUuid::createUuid(),
                .plan = std::move(plan),
                .title = "Tab completion in " + rcShown,
                .confirmTitle = "Add Completion",
                .skipNote = std::move(skipNote),
                .replan = [shell, home] { return ShellCompletion::plan(shell, home); }});
        }
    } catch (const std::exception& error) {
        request.lines.push_back("Tab completion in " + rcShown + ": failed (" + error.what() + ")");
    }

    // Taken before the request is moved away. Unlike for the agent instructions, the summary is
    // called from here only if the check's sheet wasn't on screen.
    const bool nothingToReview = request.edits.empty();
    openFileReview(std::move(request));
    if (nothingToReview && !onScreen)
        showFileEditSummary();
}

void FileChangesModel::cancelPathCheck() {
    if (!pathCheckID_)
        return;
    // Built before endPathCheck, which clears the stored intro. The link stays in place, and so
    // the text still begins with what was linked.
    const std::string intro = pathCheckIntro_.value_or("") +
                              "\n\nThe PATH check was cancelled, so nothing else was changed.";
    // Nothing here stops the worker. Clearing the id is what makes its late answer go unused.
    const bool onScreen = endPathCheck();
    setReviewsInSettings(false);
    setPendingFileEditTitle(kTitle);
    setFileEditIntro(intro);
    advanceFileEdits();
    if (!onScreen)
        showFileEditSummary();
}

bool FileChangesModel::endPathCheck() {
    // Read before the sheet is told to go, since the callers need to know whether it was up until
    // now.
    const bool onScreen = pathCheckSheetOnScreen_;
    pathCheckID_.reset();
    pathCheckIntro_.reset();
    // Drops the delayed wake-up, so a check that ends before the delay is over never brings up its
    // sheet.
    pathCheckSheetWake_.reset();
    setCheckingShellPath(false);
    setShowsPathCheck(false);
    return onScreen;
}

} // namespace orrindel
