/*
 * Covers how the user's real PATH is learned from their login shell and how a set-up block is
 * added to the shell's start-up file. Query tests use either a fake runner that records its
 * arguments or small sh scripts posing as shells, run as real processes. Those scripts also check
 * the time limits, the clean-up of processes and the output file. The set-up tests plan an edit in
 * a temporary home, and one applies it to show that a second plan changes nothing.
 */
#include "core/files/ShellPath.h"

#include "core/files/FileEdit.h"
#include "core/files/ProcessRunner.h"
#include "tests/files/ProcessGone.h"
#include "tests/files/TempFolder.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel {
namespace {

using test::readText;
using test::TempFolder;
using test::writeText;
namespace fs = std::filesystem;

// The file name matters, because loginShellPath picks its query by the shell it is given and turns
// down ones it does not know. Files go in a bin subfolder, away from what the tests write beside
// it, and need the execute bit to be started.
fs::path script(const TempFolder& folder, const std::string& name, const std::string& body) {
    const fs::path file = folder / ("bin/" + name);
    writeText(file, "#!/bin/sh\n" + body);
    ::chmod(file.c_str(), 0755);
    return file;
}

TEST(ShellPath, QueryUsesAnInteractiveLoginShellWithAFixedEnvironment) {
    std::string seenExecutable;
    std::vector<std::string> seenArguments;
    std::map<std::string, std::string> seenEnvironment;
    // Stands in for the process: it keeps what it was called with and gives a fixed reply, so no
    // shell has to be installed.
    const ShellPath::Runner runner = [&](const std::string& executable,
                                         const std::vector<std::string>& arguments,
                                         const std::map<std::string, std::string>& environment) {
        seenExecutable = executable;
        seenArguments = arguments;
        seenEnvironment = environment;
        return std::optional<std::string>("ORRINDEL_PATH=/usr/bin\n");
    };
    const ShellPath::QueryContext context{"ada", "/run/user/1000"};
    EXPECT_EQ(ShellPath::loginShellPath("/usr/bin/zsh", "/home/ada", runner, std::nullopt, context),
              "/usr/bin");
    EXPECT_EQ(seenExecutable, "/usr/bin/zsh");
    // printf puts the label together from ORRINDEL_%s and PATH, so the command's own text never
    // contains "ORRINDEL_PATH=" and an echo of it cannot pass for the reply. The leading break
    // starts a new line even if a start-up file left one unfinished.
    EXPECT_EQ(seenArguments,
              (std::vector<std::string>{"-ilc", "printf '\\nORRINDEL_%s=%s\\n' PATH \"$PATH\""}));
    EXPECT_EQ(seenEnvironment,
              (std::map<std::string, std::string>{{"HOME", "/home/ada"},
                                                  {"PATH", "/usr/bin:/bin:/usr/sbin:/sbin"},
                                                  {"USER", "ada"},
                                                  {"LOGNAME", "ada"},
                                                  {"SHELL", "/usr/bin/zsh"},
                                                  {"TMPDIR", "/run/user/1000"}}));
    // fish keeps PATH as a list, which would print as separate words, so its query joins the
    // entries with colons.
    ShellPath::loginShellPath("/usr/bin/fish", "/home/ada", runner, std::nullopt, context);
    EXPECT_EQ(seenArguments[1], "printf '\\nORRINDEL_%s=%s\\n' PATH (string join : -- $PATH)");

    // Cleared so that a call to the runner would show: an unsupported shell must be turned down
    // before anything is started.
    seenExecutable.clear();
    EXPECT_EQ(ShellPath::loginShellPath("/bin/tcsh", "/home/ada", runner), std::nullopt);
    EXPECT_TRUE(seenExecutable.empty());
}

TEST(ShellPath, RealShellsLastReplyLineWins) {
    const TempFolder folder;
    // The script ignores its arguments and prints noise, an old reply and then the real one. The
    // last reply line wins over /old, and the lines around it are skipped. Its $HOME and $PATH
    // come from the query's fixed environment, hence /home/ada/bin in front of the four system
    // folders.
    const fs::path shell = script(folder, "bash",
                                  "echo 'Welcome'\n"
                                  "echo 'ORRINDEL_PATH=/old'\n"
                                  "printf '\\nORRINDEL_PATH=%s\\n' \"$HOME/bin:$PATH\"\n"
                                  "echo 'bye'\n");
    EXPECT_EQ(ShellPath::loginShellPath(shell.string(), "/home/ada", ShellPath::processRunner()),
              "/home/ada/bin:/usr/bin:/bin:/usr/sbin:/sbin");
    const fs::path silent = script(folder, "zsh", "echo nothing\n");
    EXPECT_EQ(ShellPath::loginShellPath(silent.string(), "/h", ShellPath::processRunner()),
              std::nullopt);
    // A reply with nothing after the equals sign is an answer, an empty PATH, and differs from a
    // shell that gave no reply line.
    const fs::path empty = script(folder, "fish", "echo ORRINDEL_PATH=\n");
    EXPECT_EQ(ShellPath::loginShellPath(empty.string(), "/h", ShellPath::processRunner()), "");
}

TEST(ShellPath, OverrunningShellIsTerminatedThenKilled) {
    const TempFolder folder;
    const fs::path pidFile = folder / "pid";
    // The script writes its own process id, then ignores SIGTERM and loops, so nothing short of
    // SIGKILL ends it.
    const fs::path shell = script(folder, "bash",
                                  "echo $$ > '" + pidFile.string() +
                                      "'\ntrap '' TERM\nwhile :; do sleep 0.05; done\n");
    // Blocked signals must not be passed on to the child.
    sigset_t term, old;
    // A signal mask is inherited across fork and exec, so blocking SIGTERM here would reach the
    // child unless the runner resets it. The old mask is put back before the checks, so a failure
    // does not leave it changed.
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, &old);
    const auto start = std::chrono::steady_clock::now();
    const auto output = runCapturingOutput(
        shell.string(), {}, {}, {std::chrono::milliseconds(300), std::chrono::milliseconds(300)});
    const auto elapsed = std::chrono::steady_clock::now() - start;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    EXPECT_EQ(output, std::nullopt);
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    // A missing pid file becomes 0 and stops at the assertion. Going on would make kill(0, 0) ask
    // about the test's own process group.
    const auto pid = std::stoi(readText(pidFile).value_or("0"));
    ASSERT_GT(pid, 0);
    // A zombie still answers signal 0, so this also proves that the runner has reaped its child by
    // the time it returns.
    EXPECT_NE(::kill(pid, 0), 0);
}

TEST(ShellPath, OverrunningShellTakesWhatItStartedWithIt) {
    const TempFolder folder;
    const fs::path pidFile = folder / "pid";
    // A start-up file that hangs in a command of its own, which ignores SIGTERM like the shell.
    const fs::path shell =
        script(folder, "bash",
               "trap '' TERM\nsh -c 'echo $$ > \"" + pidFile.string() + "\"; exec sleep 30'\n");
    const auto output = runCapturingOutput(
        shell.string(), {}, {}, {std::chrono::milliseconds(300), std::chrono::milliseconds(300)});
    EXPECT_EQ(output, std::nullopt);
    const auto pid = std::stoi(readText(pidFile).value_or("0"));
    ASSERT_GT(pid, 0);
    // This process is not a child of the test, so whoever inherits it does the reaping, perhaps
    // late. gone() therefore waits and counts a zombie as ended.
    EXPECT_TRUE(test::gone(pid)) << "process " << pid << " survived";
    if (!test::goneNow(pid))
        ::kill(pid, SIGKILL);
}

TEST(ShellPath, ProgramsTheShellLeavesRunningKeepTheirOutput) {
    const TempFolder folder;
    const fs::path marker = folder / "survived";
    const fs::path temporary = folder / "tmp";
    fs::create_directory(temporary);
    // A start-up file that starts a program in the background which writes later, after the
    // query has its answer: it must not be cut off (by SIGPIPE) for writing.
    const fs::path shell = script(folder, "bash",
                                  "(sleep 0.3; echo late; echo yes > '" + marker.string() +
                                      ".part' && mv '" + marker.string() + ".part' '" +
                                      marker.string() + "') &\necho ORRINDEL_PATH=/usr/bin\n");
    // The reply must arrive without waiting for the background job: "late" is missing from it.
    // TMPDIR points at a folder of its own so that a leftover output file can be seen at the end.
    const auto output = runCapturingOutput(shell.string(), {}, {{"TMPDIR", temporary.string()}});
    EXPECT_EQ(output, "ORRINDEL_PATH=/usr/bin\n");
    // The marker appears whole (written aside, then renamed); a busy machine may take a while.
    for (int i = 0; i < 3000 && !fs::exists(marker); ++i)
        ::usleep(10'000);
    EXPECT_EQ(readText(marker), "yes\n");
    // The output file in the temporary folder is gone.
    EXPECT_TRUE(fs::is_empty(temporary));
}

TEST(ShellPath, MissingExecutableGivesNothing) {
    // A program that cannot be started gives no output, the same result as one that overran, and
    // no exception.
    EXPECT_EQ(runCapturingOutput("/nonexistent/bash", {}, {}), std::nullopt);
}

TEST(ShellPath, ContainsComparesWholeEntries) {
    // A trailing slash on either side makes no difference, and empty entries are passed over. A
    // tilde or $HOME in an entry is not expanded, and a longer name such as bin2 does not match.
    const fs::path bin = "/home/ada/.local/bin";
    EXPECT_TRUE(ShellPath::contains(bin, "/usr/bin:/home/ada/.local/bin/:/bin"));
    EXPECT_TRUE(ShellPath::contains("/home/ada/.local/bin/", "/home/ada/.local/bin"));
    EXPECT_FALSE(ShellPath::contains(bin, "~/.local/bin:/usr/bin"));
    EXPECT_FALSE(ShellPath::contains(bin, "$HOME/.local/bin"));
    EXPECT_FALSE(ShellPath::contains(bin, ""));
    EXPECT_FALSE(ShellPath::contains(bin, "/home/ada/.local/bin2"));
    EXPECT_TRUE(ShellPath::contains("/", "/usr/bin::/"));
}

TEST(ShellPath, BlockGoesBeforeTheCompletionBlockAndIsNotRepeated) {
    const TempFolder home;
    const fs::path zshrc = home / ".zshrc";
    // The completion block acts as the anchor: the PATH block lands right above it, after the
    // blank line that is already there.
    writeText(zshrc, "export A=1\n\n# orrindel:start\neval stuff\n# orrindel:end\n");
    EXPECT_EQ(ShellPath::setupFile(Shell::zsh, home.path()), zshrc);
    EXPECT_EQ(ShellPath::setupFile(Shell::bash, home.path()), home / ".bashrc");
    const auto plan = ShellPath::plan(Shell::zsh, home.path());
    EXPECT_EQ(toString(plan.newBytes),
              "export A=1\n\n# orrindel:path:start\n# Puts kelto's folder on your PATH, added by "
              "Orrindel.\ncase \":$PATH:\" in *\":$HOME/.local/bin:\"*) ;; *) export "
              "PATH=\"$HOME/.local/bin:$PATH\" ;; esac\n# orrindel:path:end\n# "
              "orrindel:start\neval stuff\n# orrindel:end\n");
    EXPECT_EQ(plan.action, "Added ~/.local/bin to your PATH");
    FileHistory history = FileHistory::atRoot(home / "history");
    // The edit has to reach the disk first, since the next plan reads the file again and must find
    // the block already up to date.
    ASSERT_TRUE(FileEdit::apply(plan, history).entry);
    EXPECT_TRUE(ShellPath::plan(Shell::zsh, home.path()).isUnchanged());
}

TEST(ShellPath, FishGetsItsOwnFile) {
    const TempFolder home;
    // The temporary home is empty, so the plan has no current bytes and the new file holds just
    // the block and a line break.
    const auto plan = ShellPath::plan(Shell::fish, home.path());
    EXPECT_EQ(plan.file, home / ".config/fish/conf.d/orrindel.fish");
    EXPECT_FALSE(plan.current);
    EXPECT_EQ(toString(plan.newBytes), ShellPath::block(Shell::fish) + "\n");
    EXPECT_NE(
        ShellPath::block(Shell::fish)
            .find("contains -- $HOME/.local/bin $PATH; or set -gx PATH $HOME/.local/bin $PATH"),
        std::string::npos);
}

} // namespace
} // namespace orrindel
