/*
 * Runs the installation of the `kelto` command from link to summary. `installCommand()` makes the
 * link and stores its destination at once, then asks the login shell for its PATH in the
 * background. The answer decides which edits are queued: the PATH block if the folder is missing,
 * then Tab completion. A scripted shell gives the answers, the event loop delivers them, and a
 * manual scheduler moves the delay of the "checking" sheet. Tests must wait for the check to end
 * before they look at the queue, and show the summary before they read the alert.
 */
#include "core/files/ProcessRunner.h"
#include "core/files/ShellPath.h"
#include "tests/app/filechanges/FileChangesFixture.h"
#include "tests/app/support/ScriptedShell.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace orrindel::testing {
namespace {

class InstallCommand : public FileChangesFixture {
  public:
    InstallCommand() {
        // The link's destination: a program that prints nothing, named as the application is.
        executable = std::filesystem::path(folder.path().toStdString()) / "app" / "orrindel";
        write(executable, "#!/bin/sh\nexit 0\n");
        // The link's destination has to be executable, or the real shell in the first test
        // wouldn't find `kelto` as a command.
        std::filesystem::permissions(executable, std::filesystem::perms::owner_all);
    }
    // The file changes of a new model that asks the shell (none: no PATH check).
    FileChangesModel& modelWith(ScriptedShell* shell) {
        // Both are set before `makeModel()` so that the new model is built with them. A test may
        // call this again to get another model over the same home folder.
        appExecutable = executable;
        shellRunner = shell ? shell->runner() : ShellPath::Runner{};
        makeModel();
        return area();
    }
    // The answer arrives through the event loop, so the flag can't change unless the loop is run
    // here.
    bool checkEnded() {
        return waitFor([this] { return !area().checkingShellPath(); });
    }
    std::string link() const { return inHome(".local/bin/kelto").string(); }

    std::filesystem::path executable;
};

TEST_F(InstallCommand, ZshGetsThePathBlockThenCompletionAndARealShellFindsKelto) {
    // Startup files may print text of their own. The line before `ORRINDEL_PATH=` must be ignored.
    ScriptedShell shell(std::string("motd\nORRINDEL_PATH=/usr/bin:/bin\n"));
    modelWith(&shell).installCommand(std::nullopt, std::string("/bin/zsh"));
    // Checked before the wait: the link and its stored destination don't depend on the shell's
    // answer.
    EXPECT_EQ(std::filesystem::read_symlink(link()), executable);
    EXPECT_EQ(settings->text(QStringLiteral("keltoLinkDestination")),
              QString::fromStdString(executable.string()));
    ASSERT_TRUE(checkEnded());
    EXPECT_EQ(shell.lastExecutable, "/bin/zsh");

    ASSERT_EQ(area().pendingFileEdits().size(), 2u);
    EXPECT_EQ(firstEdit().confirmTitle, "Add to PATH");
    EXPECT_EQ(firstEdit().title, "PATH in ~/.zshrc");
    const auto lines = firstEdit().plan.diffLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const DiffLine& l) { return l.kind == DiffLine::Kind::added; }));
    // Both edits go into `.zshrc`, so writing the first makes the second stale. It is planned
    // again under a new id, and the old id must not be used for it.
    const QUuid completionID = area().pendingFileEdits()[1].id;
    area().confirmPendingFileEdit(firstEdit().id);
    ASSERT_EQ(area().pendingFileEdits().size(), 1u);
    EXPECT_EQ(firstEdit().confirmTitle, "Add Completion");
    EXPECT_NE(firstEdit().id, completionID);
    area().confirmPendingFileEdit(firstEdit().id);
    area().showFileEditSummary();

    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "kelto installed");
    // The folder is on the PATH now: the summary no longer says it isn't.
    EXPECT_TRUE(model->alert()->message.starts_with(
        "Linked " + link() +
        ".\n\n"
        "PATH in ~/.zshrc: added. Open a new terminal window to use kelto."))
        << model->alert()->message;
    EXPECT_NE(model->alert()->message.find("\nTab completion in ~/.zshrc: added"),
              std::string::npos)
        << model->alert()->message;

    const std::string zshrc = read(inHome(".zshrc"));
    // PATH and completion have separate markers, so one block can be found and changed without the
    // other.
    EXPECT_NE(zshrc.find("# orrindel:path:start"), std::string::npos);
    EXPECT_NE(zshrc.find("# orrindel:start"), std::string::npos);

    // Started the way the application starts a shell.
    const auto found =
        runCapturingOutput("/bin/zsh", {"-i", "-c", "command -v kelto"},
                           {{"HOME", home().string()}, {"PATH", "/usr/bin:/bin"}, {"TERM", "dumb"}},
                           ProcessLimits{.limit = std::chrono::seconds(60)});
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, link() + "\n");
}

// The counterpart of the test above: the PATH stays as it was, so the summary has to keep its
// warning even though the completion edit is written.
TEST_F(InstallCommand, ASkippedPathEditLeavesTheSummarySayingTheFolderIsNotOnThePath) {
    ScriptedShell shell(std::string("ORRINDEL_PATH=/usr/bin:/bin\n"));
    modelWith(&shell).installCommand(std::nullopt, std::string("/bin/zsh"));
    ASSERT_TRUE(checkEnded());
    ASSERT_EQ(firstEdit().confirmTitle, "Add to PATH");
    area().skipPendingFileEdit(firstEdit().id);
    area().confirmPendingFileEdit(firstEdit().id);
    area().showFileEditSummary();
    ASSERT_TRUE(model->alert());
    EXPECT_TRUE(model->alert()->message.starts_with(
        "Linked " + link() +
        ". A new terminal doesn't find it yet, because ~/.local/bin isn't on your PATH.\n\n"
        "PATH in ~/.zshrc: skipped."))
        << model->alert()->message;
}

TEST_F(InstallCommand, APathWithTheFolderLeadsToTheCompletionEditOnly) {
    // The slash at the end must not matter: `~/.local/bin/` is the same folder as `~/.local/bin`,
    // so no PATH edit is proposed.
    ScriptedShell shell("ORRINDEL_PATH=/usr/bin:" + home().string() + "/.local/bin/\n");
    // The home folder is passed in here, and zsh is in another place than `/bin`; both must lead
    // to the same `~/.zshrc`.
    modelWith(&shell).installCommand(home(), std::string("/usr/bin/zsh"));
    ASSERT_TRUE(checkEnded());
    ASSERT_EQ(area().pendingFileEdits().size(), 1u);
    EXPECT_EQ(firstEdit().confirmTitle, "Add Completion");
    area().skipPendingFileEdit();
    area().showFileEditSummary();
    EXPECT_EQ(model->alert()->message,
              "Linked " + link() +
                  ".\n\nTab completion in ~/.zshrc: skipped. To add Tab completion later, add this "
                  "line to "
                  "~/.zshrc:\ncommand -v kelto >/dev/null 2>&1 && eval \"$(kelto completion "
                  "zsh)\"");
}

TEST_F(InstallCommand, AQuickAnswerNeverShowsTheSheet) {
    ScriptedShell shell(std::string("ORRINDEL_PATH=/usr/bin\n"));
    modelWith(&shell).installCommand(std::nullopt, std::string("/bin/zsh"));
    ASSERT_TRUE(checkEnded());
    // Goes well past the quarter second. The delayed sheet must not appear for a check that has
    // already ended.
    scheduler->advance(1);
    EXPECT_FALSE(area().showsPathCheck());
}

TEST_F(InstallCommand, ASlowAnswerShowsTheSheetAfterAQuarterSecondAndCancelMakesItInert) {
    ScriptedShell shell(std::string("ORRINDEL_PATH=/usr/bin\n"));
    // Keeps the answer back until `release()`, so the check is still running while the test moves
    // the clock.
    shell.hold();
    modelWith(&shell).installCommand(std::nullopt, std::string("/bin/zsh"));
    EXPECT_TRUE(area().checkingShellPath());
    EXPECT_TRUE(area().hasFileReviewOpen());
    // The two steps stand on either side of the limit: nothing at 0.24 seconds, the sheet at 0.25.
    scheduler->advance(0.24);
    EXPECT_FALSE(area().showsPathCheck());
    scheduler->advance(0.01);
    EXPECT_TRUE(area().showsPathCheck());
    EXPECT_EQ(area().fileReviewItem()->identity(), "checking-path");

    // Chosen again meanwhile: refused, and noted in this installation's summary.
    area().installCommand(std::nullopt, std::string("/bin/zsh"));
    // Reports the sheet as on screen, so that cancelling has to wait for it to close before the
    // summary may appear.
    area().setPathCheckSheetOnScreen(true);
    area().cancelPathCheck();
    EXPECT_FALSE(area().showsPathCheck());
    EXPECT_FALSE(area().checkingShellPath());
    // The sheet's presenter shows the summary once it has closed.
    EXPECT_FALSE(model->alert());
    area().setPathCheckSheetOnScreen(false);
    area().showFileEditSummary();
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "kelto installed");
    // The PATH was not learned, so the hint says "if" instead of claiming that the folder is
    // missing. The cancellation follows, and the refused second installation comes last.
    EXPECT_EQ(model->alert()->message,
              "Linked " + link() +
                  ". If a new terminal says command not found, add ~/.local/bin to your PATH. "
                  "For zsh: echo 'export PATH=\"$HOME/.local/bin:$PATH\"' >> ~/.zshrc\n\n"
                  "The PATH check was cancelled, so nothing else was changed.\n\n"
                  "Install kelto Command wasn't started because another change was still open "
                  "for review. Choose it again from the Setup menu.");

    model->setAlert(std::nullopt);
    shell.release();
    EXPECT_TRUE(waitFor([&] { return shell.calls.load() == 1; }));
    // The late answer would queue the PATH edit; it is dropped instead.
    QDeadlineTimer settle(500);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(area().pendingFileEdits().empty());
    EXPECT_FALSE(model->alert());
    EXPECT_FALSE(area().hasFileReviewOpen());
}

// There is no startup file to edit for this shell, so asking for its PATH would be of no use. The
// alert comes at once, with hints to follow by hand.
TEST_F(InstallCommand, UnsupportedShellGetsManualHintsAndNoProcess) {
    ScriptedShell shell(std::string("ORRINDEL_PATH=/usr/bin\n"));
    modelWith(&shell).installCommand(std::nullopt, std::string("/bin/tcsh"));
    EXPECT_FALSE(area().checkingShellPath());
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "kelto installed");
    EXPECT_EQ(
        model->alert()->message,
        "Linked " + link() +
            ". If a new terminal says command not found, add ~/.local/bin to your PATH."
            "\n\nFor Tab completion, load the output of `kelto completion zsh`, `kelto completion "
            "bash` or `kelto completion fish` in your shell's setup.");
    scheduler->advance(1);
    EXPECT_FALSE(area().showsPathCheck());
    EXPECT_EQ(shell.calls.load(), 0);
    // No known shell is treated like an unsupported one. The link from the first round is still
    // there, and installing over a link succeeds.
    modelWith(&shell).installCommand(std::nullopt, std::nullopt);
    EXPECT_EQ(model->alert()->title, "kelto installed");
    EXPECT_EQ(shell.calls.load(), 0);
}

TEST_F(InstallCommand, BashEditsBashrcAndSkippingThePathEditGivesTheLine) {
    ScriptedShell shell(std::string("ORRINDEL_PATH=/usr/bin:/bin\n"));
    modelWith(&shell).installCommand(std::nullopt, std::string("/bin/bash"));
    ASSERT_TRUE(checkEnded());
    ASSERT_EQ(area().pendingFileEdits().size(), 2u);
    EXPECT_EQ(firstEdit().title, "PATH in ~/.bashrc");
    EXPECT_EQ(area().pendingFileEdits()[1].title, "Tab completion in ~/.bashrc");
    const auto completionPlan = area().pendingFileEdits()[1].plan;
    area().skipPendingFileEdit();
    // Skipping writes nothing, so the completion plan still fits the file and stays equal. After a
    // confirmation it would have to be planned again.
    EXPECT_EQ(firstEdit().plan, completionPlan);
    area().skipPendingFileEdit();
    area().showFileEditSummary();
    // A skipped edit hands the user the line to add, the same one that `pathLine()` gives for
    // bash.
    EXPECT_NE(model->alert()->message.find(
                  "PATH in ~/.bashrc: skipped. To add it later, add this line to ~/.bashrc:\n" +
                  ShellPath::pathLine(Shell::bash)),
              std::string::npos);
    // Skipping both edits must not create either file.
    EXPECT_FALSE(std::filesystem::exists(inHome(".bash_profile")));
    EXPECT_FALSE(std::filesystem::exists(inHome(".bashrc")));
}

// Every edit confirmed: each line of the summary says what went into the file, not only which
// file (for bash and zsh both go into the same one).
TEST_F(InstallCommand, TheSummarySaysWhatWasAddedToEachFile) {
    struct Case {
        const char* shell;
        std::string path;
        std::vector<std::string> lines;
    };
    const std::string newTerminal =
        ". Open a new terminal window to use kelto. Windows already open don't see the change.";
    // For zsh the folder is already on the PATH, so one completion line is expected and no advice
    // to open a new terminal.
    const std::string onPath = "/usr/bin:" + home().string() + "/.local/bin";
    const Case cases[] = {
        {"/bin/bash",
         "/usr/bin:/bin",
         {"PATH in ~/.bashrc: added" + newTerminal, "Tab completion in ~/.bashrc: added"}},
        {"/bin/zsh", onPath, {"Tab completion in ~/.zshrc: added"}},
        {"/usr/bin/fish",
         "/usr/bin:/bin",
         {"PATH in ~/.config/fish/conf.d/orrindel.fish: added" + newTerminal,
          "Tab completion in ~/.config/fish/completions/kelto.fish: added"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shell);
        // Each shell's files are its own, so one home serves them all.
        ScriptedShell shell("ORRINDEL_PATH=" + c.path + "\n");
        modelWith(&shell).installCommand(std::nullopt, std::string(c.shell));
        ASSERT_TRUE(checkEnded());
        // The id is read again in each round, because a confirmation can give the next edit a new
        // one.
        while (!area().pendingFileEdits().empty())
            area().confirmPendingFileEdit(firstEdit().id);
        area().showFileEditSummary();
        ASSERT_TRUE(model->alert());
        EXPECT_EQ(model->alert()->title, "kelto installed");
        const std::string& message = model->alert()->message;
        // The text about the link ends at the first blank line; the results start two characters
        // after it.
        const auto results = message.substr(message.find("\n\n") + 2);
        std::vector<std::string> lines;
        // Splits at newlines. `min` turns "not found" into the end of the text: for `ab\nc`, of
        // size 4, the parts end at 2 and 4, then `at` is 5 and the loop stops. With `<=`, an empty
        // line at the end would be kept and fail the comparison.
        for (std::size_t at = 0; at <= results.size();) {
            const std::size_t end = std::min(results.find('\n', at), results.size());
            lines.push_back(results.substr(at, end - at));
            at = end + 1;
        }
        EXPECT_EQ(lines, c.lines) << message;
    }
}

// Without a runner the PATH stays unknown. No PATH edit is proposed, since it may not be needed,
// and the hint for fish is given instead. Completion doesn't depend on the PATH and is still
// queued.
TEST_F(InstallCommand, WithoutARunnerTheHintIsGivenAndCompletionProposed) {
    modelWith(nullptr).installCommand(std::nullopt, std::string("/usr/bin/fish"));
    EXPECT_FALSE(area().checkingShellPath());
    ASSERT_EQ(area().pendingFileEdits().size(), 1u);
    EXPECT_EQ(firstEdit().title, "Tab completion in ~/.config/fish/completions/kelto.fish");
    area().skipPendingFileEdit();
    area().showFileEditSummary();
    EXPECT_EQ(model->alert()->message,
              "Linked " + link() +
                  ". If a new terminal says command not found, add ~/.local/bin to your PATH. "
                  "For fish: fish_add_path ~/.local/bin\n\n"
                  "Tab completion in ~/.config/fish/completions/kelto.fish: skipped. To add Tab "
                  "completion later, "
                  "save the output of `kelto completion fish` to "
                  "~/.config/fish/completions/kelto.fish.");
}

// The hint names what the user's own shell reads; a shell Orrindel doesn't know gets no other
// shell's line.
TEST_F(InstallCommand, ThePathHintIsForTheLoginShell) {
    const std::string start =
        ". If a new terminal says command not found, add ~/.local/bin to your PATH.";
    const std::string exportLine = "echo 'export PATH=\"$HOME/.local/bin:$PATH\"' >> ";
    struct Case {
        std::optional<std::string> shell;
        std::string hint;
    } cases[] = {
        {"/bin/zsh", start + " For zsh: " + exportLine + "~/.zshrc\n"},
        {"/usr/bin/bash", start + " For bash: " + exportLine + "~/.bashrc\n"},
        {"/usr/bin/fish", start + " For fish: fish_add_path ~/.local/bin\n"},
        {"/bin/tcsh", start + "\n"},
        {std::nullopt, start + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shell.value_or("none"));
        modelWith(nullptr).installCommand(std::nullopt, c.shell);
        // Skipping is enough here, since the hint about the link comes before the results of the
        // edits.
        while (!area().pendingFileEdits().empty())
            area().skipPendingFileEdit();
        area().showFileEditSummary();
        ASSERT_TRUE(model->alert());
        EXPECT_EQ(model->alert()->title, "kelto installed");
        EXPECT_TRUE(model->alert()->message.starts_with("Linked " + link() + c.hint))
            << model->alert()->message;
    }
}

TEST_F(InstallCommand, AnExistingPathBlockThatDoesNotWorkIsExplained) {
    ScriptedShell shell(std::string("ORRINDEL_PATH=/usr/bin\n"));
    // The block is there, but a later line sets PATH again, which matches the shell's answer
    // without the folder. A second block would not help, so the summary explains the cause and
    // only completion is proposed.
    write(inHome(".zshrc"), ShellPath::block(Shell::zsh) + "\nexport PATH=/usr/bin\n");
    modelWith(&shell).installCommand(std::nullopt, std::string("/bin/zsh"));
    ASSERT_TRUE(checkEnded());
    ASSERT_EQ(area().pendingFileEdits().size(), 1u);
    EXPECT_EQ(firstEdit().confirmTitle, "Add Completion");
    area().skipPendingFileEdit();
    EXPECT_NE(area().fileEditSummary()->message.find(
                  "~/.zshrc already adds ~/.local/bin to your PATH, but a new terminal still "
                  "doesn't get it. A line further down may set PATH again."),
              std::string::npos);
}

TEST_F(InstallCommand, AFileInTheLinksPlaceIsAnErrorAndNothingIsStored) {
    ScriptedShell shell(std::string("ORRINDEL_PATH=/usr/bin\n"));
    // An ordinary file of the user's is in the link's place. The installation must stop before it
    // stores a destination or starts a shell, so that no setting points to a link that was not
    // made.
    write(inHome(".local/bin/kelto"), "mine");
    modelWith(&shell).installCommand(std::nullopt, std::string("/bin/zsh"));
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "Something went wrong");
    EXPECT_EQ(model->alert()->message,
              link() + " already exists and isn't a link. Remove it first, then install again.");
    EXPECT_FALSE(settings->contains(QStringLiteral("keltoLinkDestination")));
    EXPECT_FALSE(area().checkingShellPath());
    EXPECT_EQ(shell.calls.load(), 0);
}

TEST_F(InstallCommand, NoExecutableIsSaid) {
    // Calls `makeModel()` directly, so the model gets no executable to link to. The error has to
    // come before the folder for the link is created.
    makeModel();
    area().installCommand(std::nullopt, std::string("/bin/zsh"));
    EXPECT_EQ(model->alert()->message, "Couldn't find the Orrindel executable.");
    EXPECT_FALSE(std::filesystem::exists(inHome(".local/bin")));
}

} // namespace
} // namespace orrindel::testing
