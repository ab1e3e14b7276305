#include "ForeignListener.h"
#include "KeltoProcess.h"

#include "core/platform/PrivateFolder.h"
#include "core/store/KeychainStore.h"
#include "tests/support/AnotherDriveFolder.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <sys/syscall.h>

using namespace orrindel;
using namespace orrindel::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string project = "kelto-e2e";
const std::string keyBytes("line1\n\0bytes\xff", 13);

std::string runRoot() {
    return runtimeFolder(KeltoProcess::environment()).string();
}

std::vector<std::string> runFoldersOf(pid_t pid) {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(runRoot(), ignored)) {
        auto name = entry.path().filename().string();
        if (name.starts_with(std::to_string(pid) + "-"))
            found.push_back(name);
    }
    return found;
}

bool waitFor(const fs::path& path, std::chrono::milliseconds limit = 60s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class KeltoExecutable : public ::testing::Test {
  protected:
    void SetUp() override {
        seedKeyringOrSkip(project, {textSecret(project, "TOKEN", "token-value-123"),
                                    fileSecret(project, "KEY", keyBytes, "key.pem")});
    }
};

// kelto on a pseudo-terminal as its controlling terminal; returns its status and the output.
struct PtyRun {
    pid_t pid = -1;
    int master = -1;
    std::string output;

    explicit PtyRun(const std::vector<std::string>& arguments) {
        std::vector<std::string> words = {"kelto"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        ExecVectors exec(std::move(words), KeltoProcess::environment());
        pid = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0) {
            execve(KELTO_EXECUTABLE, exec.argv.data(), exec.envp.data());
            _exit(127);
        }
    }
    ~PtyRun() {
        if (master >= 0)
            close(master);
    }

    // Reads until `text` appeared or the time is up.
    bool readUntil(const std::string& text, std::chrono::milliseconds limit = 60s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (output.find(text) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[256];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            output.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    // Reads to the end of the output, then waits for kelto; both bounded by generous deadlines.
    int finish() {
        readUntil("\x01never", 60s);
        int raw = 0;
        auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &raw, WNOHANG) == pid)
                return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            std::this_thread::sleep_for(10ms);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
};

// Starts `kelto import` in a project folder holding a .env.
void startImport(KeltoProcess& p) {
    fs::path folder = p.folder.path / "web-import";
    fs::create_directory(folder);
    std::ofstream(folder / ".env") << "A=1\n";
    p.start({"import"}, [folder] {
        if (chdir(folder.c_str()) != 0)
            _exit(120);
    });
}

} // namespace

TEST_F(KeltoExecutable, RunsWithTheKeyringsSecrets) {
    KeltoProcess p;
    EXPECT_EQ(p.run({project, "sh", "-c", "cat \"$KEY\"; echo \"$KEY\" >&2"}), 0) << p.err();
    EXPECT_EQ(p.out(), keyBytes);
    std::string path = p.err();
    std::regex form(runRoot() + "/" + std::to_string(p.pid) + "-[0-9A-F]{8}/KEY/key\\.pem\n");
    EXPECT_TRUE(std::regex_match(path, form)) << path;
    EXPECT_TRUE(runFoldersOf(p.pid).empty());

    KeltoProcess statuses;
    EXPECT_EQ(statuses.run({project, "sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(statuses.run({project, "sh", "-c", "kill -KILL $$"}), 137);
    EXPECT_TRUE(runFoldersOf(statuses.pid).empty());
    EXPECT_EQ(statuses.run({project, "nosuchcmd"}), 127);
    EXPECT_EQ(statuses.run({project, "/tmp"}), 126);
    EXPECT_EQ(statuses.run({project, "--require", "A,B", "true"}), 3);
    EXPECT_EQ(statuses.err(), "kelto: " + project + " is missing A, B. Add them in Orrindel.\n");
    EXPECT_EQ(statuses.run({"nosuch-project-e2e", "true"}), 2);
    // Other tests may add projects to the same keyring meanwhile: the list names them too.
    const std::string missing = statuses.err();
    EXPECT_TRUE(missing.starts_with("kelto: no project \"nosuch-project-e2e\". Projects: "))
        << missing;
    EXPECT_NE(missing.find("shared"), std::string::npos) << missing;
    EXPECT_NE(missing.find(project), std::string::npos) << missing;
}

// Relative folders would put the secret files wherever kelto starts and hand the command paths
// that break once it changes folder.
TEST_F(KeltoExecutable, RelativeRuntimeAndTemporaryFoldersAreIgnored) {
    KeltoProcess p;
    fs::path work = p.folder.path / "work";
    fs::create_directory(work);
    p.extraEnvironment["XDG_RUNTIME_DIR"] = "run";
    p.extraEnvironment["TMPDIR"] = "tmp";
    p.start({project, "sh", "-c", "echo \"$KEY\""}, [work] {
        if (chdir(work.c_str()) != 0)
            _exit(120);
    });
    EXPECT_EQ(p.wait(), 0) << p.err();
    const std::string own = "/tmp/orrindel-" + std::to_string(getuid());
    std::regex form(own + "/" + std::to_string(p.pid) + "-[0-9A-F]{8}/KEY/key\\.pem\n");
    EXPECT_TRUE(std::regex_match(p.out(), form)) << p.out();
    EXPECT_EQ(p.err(),
              "kelto: XDG_RUNTIME_DIR (run) and TMPDIR (tmp) aren't absolute paths; using " + own +
                  " instead.\n");
    EXPECT_TRUE(fs::is_empty(work));
}

TEST_F(KeltoExecutable, AStaleFolderOfAnEndedProcessIsSwept) {
    pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);
    ASSERT_FALSE(ensurePrivateFolder(runRoot()).has_value());
    fs::path stale = fs::path(runRoot()) / (std::to_string(dead) + "-ABCDEF01");
    fs::create_directories(stale / "KEY");
    std::ofstream(stale / "KEY" / "key.pem") << "left behind";
    KeltoProcess p;
    EXPECT_EQ(p.run({project, "true"}), 0);
    EXPECT_FALSE(fs::exists(stale));
}

TEST_F(KeltoExecutable, TermWithoutATerminalReachesTheCommandsGroup) {
    KeltoProcess p;
    fs::path ready = p.folder.path / "ready";
    fs::path background = p.folder.path / "background";
    // A job the shell put in the background marks that the signal reached it too: it goes to the
    // command's whole group, not to the shell alone. The job ends by itself after a minute.
    p.start({project, "sh", "-c",
             "trap 'exit 7' TERM; (trap 'touch \"" + background.string() +
                 "\"; exit 0' TERM; touch '" + ready.string() +
                 "'; i=0; while [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done) & wait"},
            [] { setsid(); });
    ASSERT_TRUE(waitFor(ready));
    auto sent = std::chrono::steady_clock::now();
    kill(p.pid, SIGTERM);
    EXPECT_EQ(p.wait(60s), 7);
    // Well before the minute the background job would take.
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 30s);
    EXPECT_TRUE(waitFor(background));
    EXPECT_TRUE(runFoldersOf(p.pid).empty());
}

// Killed together with its command, kelto leaves the run folder to the next run. Without a
// terminal the command leads a process group of its own, so both groups are killed.
TEST_F(KeltoExecutable, AKilledToolsFolderIsRemovedByTheNextRun) {
    KeltoProcess p;
    fs::path ready = p.folder.path / "ready";
    p.start({project, "sh", "-c",
             "echo $$ > '" + ready.string() + ".part'; mv '" + ready.string() + ".part' '" +
                 ready.string() + "'; exec sleep 30"},
            [] { setsid(); });
    ASSERT_TRUE(waitFor(ready));
    EXPECT_EQ(runFoldersOf(p.pid).size(), 1u);
    pid_t command = std::stoi(readWhole(ready));
    kill(-p.pid, SIGKILL);
    kill(-command, SIGKILL);
    EXPECT_EQ(p.wait(60s), 137);
    // The command's end, and with it the lock's, follows the signal a moment later.
    KeltoProcess next;
    auto deadline = std::chrono::steady_clock::now() + 60s;
    do {
        EXPECT_EQ(next.run({project, "true"}), 0) << next.err();
    } while (!runFoldersOf(p.pid).empty() && std::chrono::steady_clock::now() < deadline);
    EXPECT_TRUE(runFoldersOf(p.pid).empty());
}

TEST_F(KeltoExecutable, OnATerminalTheCommandHasTheTerminal) {
    PtyRun run({project, "sh", "-c", "test -t 0 && test -t 1"});
    EXPECT_EQ(run.finish(), 0) << run.output;
}

// The command waits up to a minute for the first interrupt, then a moment for a second one.
TEST_F(KeltoExecutable, CtrlCReachesTheCommandOnce) {
    PtyRun run({project, "sh", "-c",
                "n=0; trap 'n=$((n+1))' INT; echo READY; i=0; "
                "while [ $n -eq 0 ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done; "
                "sleep 0.3; echo COUNT=$n; exit 5"});
    // The trap is set before READY is written.
    ASSERT_TRUE(run.readUntil("READY")) << run.output;
    ASSERT_EQ(write(run.master, "\x03", 1), 1);
    EXPECT_EQ(run.finish(), 5) << run.output;
    EXPECT_NE(run.output.find("COUNT=1"), std::string::npos) << run.output;
}

// The terminal sends Ctrl-C and Ctrl-\\ to its whole foreground group, the command with kelto, so
// kelto passes its own copy on no more; sent to kelto by another process (kill, sigqueue, tgkill),
// SIGINT and SIGQUIT reach kelto alone, and kelto passes them on. Either way the command gets one.
TEST_F(KeltoExecutable, InterruptAndQuitReachTheCommandOnceFromTheTerminalOrAProcess) {
    // The command tells each signal it receives and who sent it, until SIGUSR1.
    const std::string receiver =
        "import signal, sys\n"
        "names = {signal.SIGINT: 'INT', signal.SIGQUIT: 'QUIT', signal.SIGUSR1: 'USR1'}\n"
        "signal.pthread_sigmask(signal.SIG_BLOCK, names)\n"
        "print('READY', flush=True)\n"
        "while True:\n"
        "    info = signal.sigwaitinfo(names)\n"
        "    if info.si_signo == signal.SIGUSR1:\n"
        "        sys.exit(6)\n"
        "    sender = 'kernel' if info.si_code == 0x80 else str(info.si_pid)\n"
        "    print(names[info.si_signo], sender, flush=True)\n";
    enum class From { terminal, kill, queue, threadKill };
    struct Case {
        int signal;
        From from;
    } cases[] = {{SIGINT, From::terminal},   {SIGQUIT, From::terminal},  {SIGINT, From::kill},
                 {SIGQUIT, From::kill},      {SIGINT, From::queue},      {SIGQUIT, From::queue},
                 {SIGINT, From::threadKill}, {SIGQUIT, From::threadKill}};
    for (const Case& c : cases) {
        const std::string name = c.signal == SIGINT ? "INT" : "QUIT";
        const std::string label = name + " from case " + std::to_string(static_cast<int>(c.from));
        PtyRun run({project, "python3", "-c", receiver});
        ASSERT_TRUE(run.readUntil("READY")) << label << run.output;
        std::string expected = name + " " + std::to_string(run.pid);
        switch (c.from) {
        case From::terminal: {
            // kelto is stopped while the key goes out, so that the command has taken the
            // terminal's signal before kelto reads its own copy: one passed on would arrive apart
            // rather than merge with it.
            int stopped = 0;
            ASSERT_EQ(kill(run.pid, SIGSTOP), 0);
            ASSERT_EQ(waitpid(run.pid, &stopped, WUNTRACED), run.pid);
            ASSERT_TRUE(WIFSTOPPED(stopped)) << label;
            const char key = c.signal == SIGINT ? '\x03' : '\x1c';
            ASSERT_EQ(write(run.master, &key, 1), 1);
            expected = name + " kernel";
            EXPECT_TRUE(run.readUntil(expected)) << label << run.output;
            ASSERT_EQ(kill(run.pid, SIGCONT), 0);
            break;
        }
        case From::kill:
            ASSERT_EQ(kill(run.pid, c.signal), 0);
            break;
        case From::queue:
            ASSERT_EQ(sigqueue(run.pid, c.signal, sigval{}), 0);
            break;
        case From::threadKill:
            ASSERT_EQ(syscall(SYS_tgkill, run.pid, run.pid, c.signal), 0);
            break;
        }
        // kelto reads the lower-numbered signal first and passes signals on in the order it reads
        // them, and the command too takes the lower-numbered one first: whatever kelto passes on
        // for the signal above reaches the command before this one.
        ASSERT_EQ(kill(run.pid, SIGUSR1), 0);
        EXPECT_EQ(run.finish(), 6) << label << run.output;
        std::vector<std::string> received;
        std::regex line("(INT|QUIT) (kernel|[0-9]+)");
        for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), line);
             it != std::sregex_iterator(); ++it)
            received.push_back(it->str());
        EXPECT_EQ(received, std::vector<std::string>{expected}) << label << run.output;
    }
}

// Nothing of kelto's own may take the number of a standard descriptor that was closed at start:
// the listing fails to arrive as it would on the closed descriptor, the messages go nowhere, and
// the command gets the descriptor closed.
TEST_F(KeltoExecutable, ClosedStandardDescriptorsStayClosed) {
    KeltoProcess listing;
    listing.start({"list"}, [] { close(1); });
    EXPECT_EQ(listing.wait(), 1);
    EXPECT_TRUE(listing.err().ends_with("kelto: can't write to standard output: Bad file "
                                        "descriptor\n"))
        << listing.err();

    KeltoProcess failing;
    failing.start({"nosuch-project-e2e", "true"}, [] { close(2); });
    EXPECT_EQ(failing.wait(), 2);
    EXPECT_EQ(failing.out(), "");

    KeltoProcess masked;
    masked.extraEnvironment["ORRINDEL_MASK"] = "1";
    masked.start(
        {project, "sh", "-c", "echo \"$TOKEN\" >&2; [ -e /proc/self/fd/1 ] || echo closed >&2"},
        [] { close(1); });
    EXPECT_EQ(masked.wait(), 0) << masked.err();
    EXPECT_EQ(masked.err(), "kelto: can't tell where stdout goes, so it isn't masked.\n"
                            "<concealed by orrindel: TOKEN>\nclosed\n"
                            "kelto: concealed secret values in this output (ORRINDEL_MASK=1 is "
                            "set). Use --no-mask for raw output.\n");
}

TEST(KeltoExecutableFrontEnd, UsageAndHelp) {
    KeltoProcess p;
    EXPECT_EQ(p.run({}), 2);
    EXPECT_TRUE(p.err().starts_with("kelto: no project given\nusage: kelto <project>"));
    EXPECT_EQ(p.out(), "");
    EXPECT_EQ(p.run({"-h"}), 0);
    EXPECT_EQ(p.out().size(), 1149u);
    EXPECT_EQ(p.run({"completion", "Zsh"}), 2);
}

TEST_F(KeltoExecutable, ImportFailsWhenTheApplicationCannotTakeIt) {
    KeltoProcess p;
    // The application it starts finds no display and ends; a runtime folder of its own keeps
    // any other test's application out.
    fs::path runtime = p.folder.path / "runtime";
    fs::create_directory(runtime);
    p.extraEnvironment = {{"XDG_RUNTIME_DIR", runtime.string()},
                          {"DISPLAY", ""},
                          {"WAYLAND_DISPLAY", ""},
                          {"QT_QPA_PLATFORM", ""}};
    auto started = std::chrono::steady_clock::now();
    startImport(p);
    EXPECT_EQ(p.wait(20s), 5) << p.err();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
    EXPECT_EQ(p.err(), "kelto: couldn't open Orrindel\n");
}

TEST_F(KeltoExecutable, ImportNeverHandsTheLinkToAnotherProgramListening) {
    KeltoProcess p;
    // A runtime folder of its own, so no other test's kelto meets this listener.
    fs::path runtime = p.folder.path / "runtime";
    fs::create_directory(runtime);
    p.extraEnvironment["XDG_RUNTIME_DIR"] = runtime.string();
    ASSERT_FALSE(ensurePrivateFolder(runtime / "orrindel").has_value());
    // The listener runs in this test program, never the executable kelto trusts.
    ForeignListener listener((runtime / "orrindel" / "test.socket").string());
    ASSERT_TRUE(listener.listening());
    auto started = std::chrono::steady_clock::now();
    startImport(p);
    EXPECT_EQ(p.wait(60s), 5) << p.err();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
    EXPECT_EQ(p.err(), "kelto: couldn't open Orrindel\n");
    EXPECT_TRUE(listener.connected());
    EXPECT_EQ(listener.received(), "");
}

// The keyring libraries ignore SIGPIPE in the whole tool; the command still starts with the
// disposition kelto was started with, so `kelto web yes | head -1` ends quietly as `yes` would.
TEST_F(KeltoExecutable, TheCommandGetsSigpipeAsKeltoWasStartedWithIt) {
    struct Case {
        bool masked;
        bool ignoredAtStart;
        int expected;
    };
    for (Case c : {Case{false, false, 141}, Case{true, false, 141}, Case{false, true, 0},
                   Case{true, true, 0}}) {
        KeltoProcess p;
        if (c.masked)
            p.extraEnvironment["ORRINDEL_MASK"] = "1";
        p.start({project, "sh", "-c", "kill -PIPE $$; exit 0"},
                [ignore = c.ignoredAtStart] { signal(SIGPIPE, ignore ? SIG_IGN : SIG_DFL); });
        EXPECT_EQ(p.wait(), c.expected) << "masked " << c.masked << ", ignored at start "
                                        << c.ignoredAtStart << ": " << p.err();
    }
}

// A parent that ignores SIGCHLD would have the kernel reap the command before kelto reads its
// status; the command's own status still comes back.
TEST_F(KeltoExecutable, TheStatusPassesOnWhenKeltoWasStartedIgnoringSigchld) {
    for (bool masked : {false, true}) {
        KeltoProcess p;
        if (masked)
            p.extraEnvironment["ORRINDEL_MASK"] = "1";
        p.start({project, "sh", "-c", "exit 3"}, [] { signal(SIGCHLD, SIG_IGN); });
        EXPECT_EQ(p.wait(), 3) << "masked " << masked << ": " << p.err();
        EXPECT_TRUE(runFoldersOf(p.pid).empty());
    }
}

namespace {

// Every command that writes to standard output, the file that `export --example` writes aside.
std::vector<std::vector<std::string>> commandsThatWrite(const fs::path& exampleFile) {
    return {
        {"list"},
        {"list", "--json"},
        {"list", project},
        {"list", project, "--json"},
        {"completion", "zsh"},
        {"completion", "bash"},
        {"completion", "fish"},
        {"help"},
        {"export", project, exampleFile.string(), "--example"},
    };
}

// Each command in turn with standard output made as `prepare` makes it, in a child; every one
// must end with status 1 and the write error's `reason`, as `ls` does.
void expectWriteFailures(const std::function<void()>& prepare, const std::string& reason) {
    KeltoProcess p;
    fs::path exampleFile = p.folder.path / "example.env";
    for (const auto& command : commandsThatWrite(exampleFile)) {
        std::string shown;
        for (const auto& word : command)
            shown += word + " ";
        fs::remove(exampleFile);
        p.start(command, prepare);
        EXPECT_EQ(p.wait(), 1) << shown << p.err();
        // Other tests may leave items in the keyring that the listing names before.
        EXPECT_TRUE(p.err().ends_with("kelto: can't write to standard output: " + reason + "\n"))
            << shown << p.err();
    }
}

} // namespace

// Output that never arrived is a failure, whichever command wrote it: with standard output on a
// full device each one says so and ends with status 1, as `ls` does.
TEST_F(KeltoExecutable, AFullStandardOutputIsAFailure) {
    expectWriteFailures(
        [] {
            int full = open("/dev/full", O_WRONLY);
            if (full < 0 || dup2(full, 1) != 1)
                _exit(120);
        },
        "No space left on device");
}

// So is output to a standard output that was closed when kelto started. A run writes nothing of
// its own there: the command inherits the closed descriptor, and its status is the run's.
TEST_F(KeltoExecutable, AClosedStandardOutputIsAFailure) {
    expectWriteFailures([] { close(1); }, "Bad file descriptor");

    KeltoProcess run;
    run.start({project, "sh", "-c", "[ -e /proc/self/fd/1 ] || echo closed >&2; exit 4"},
              [] { close(1); });
    EXPECT_EQ(run.wait(), 4) << run.err();
    EXPECT_EQ(run.err(), "closed\n");
}

// A runtime folder that doesn't exist is passed over with a notice, and none of its missing
// parents is made: the run folder goes where the temporary folder is.
TEST_F(KeltoExecutable, AMissingRuntimeFolderIsNotMade) {
    KeltoProcess p;
    fs::path missing = p.folder.path / "missing" / "rt";
    fs::path temporary = p.folder.path / "tmp";
    fs::create_directory(temporary);
    p.extraEnvironment["XDG_RUNTIME_DIR"] = missing.string();
    p.extraEnvironment["TMPDIR"] = temporary.string();
    EXPECT_EQ(p.run({project, "sh", "-c", "echo \"$KEY\""}), 0) << p.err();
    const std::string own = temporary.string() + "/orrindel-" + std::to_string(getuid());
    std::regex form(own + "/" + std::to_string(p.pid) + "-[0-9A-F]{8}/KEY/key\\.pem\n");
    EXPECT_TRUE(std::regex_match(p.out(), form)) << p.out();
    EXPECT_EQ(p.err(), "kelto: XDG_RUNTIME_DIR (" + missing.string() + ") isn't a folder; using " +
                           own + " instead.\n");
    EXPECT_FALSE(fs::exists(p.folder.path / "missing"));
}

// Every signal that would end kelto by its default action goes to the command instead: kelto
// outlives it, passes its status on and removes the run folder. Masked runs too, whose output
// threads are interrupted by a signal of their own.
TEST_F(KeltoExecutable, SignalsThatWouldEndKeltoReachTheCommand) {
    const std::vector<int> signals = {SIGUSR1, SIGUSR2,   SIGALRM,  SIGVTALRM,    SIGPROF, SIGIO,
                                      SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
    for (const char* mask : {"0", "1"}) {
        for (int signal : signals) {
            KeltoProcess p;
            p.extraEnvironment["ORRINDEL_MASK"] = mask;
            fs::path ready = p.folder.path / "ready";
            fs::path got = p.folder.path / "got";
            const std::string number = std::to_string(signal);
            p.start({project, "sh", "-c",
                     "trap 'echo \"$KEY\" > \"" + got.string() + "\"; exit 9' " + number +
                         "; touch '" + ready.string() +
                         "'; i=0; while [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done"},
                    [] { setsid(); });
            ASSERT_TRUE(waitFor(ready)) << signal;
            kill(p.pid, signal);
            EXPECT_EQ(p.wait(60s), 9) << "signal " << signal << " masked " << mask << p.err();
            // The command still had its file secret when the signal reached it.
            EXPECT_NE(readWhole(got).find("/KEY/key.pem"), std::string::npos) << signal;
            EXPECT_TRUE(runFoldersOf(p.pid).empty()) << signal;
        }
    }
}

// kelto killed on its own leaves its command running: the next runs leave that command's files
// alone for as long as it lives, and sweep them once it has ended.
TEST_F(KeltoExecutable, AKilledToolsCommandKeepsItsFilesWhileItRuns) {
    KeltoProcess p;
    fs::path ready = p.folder.path / "ready";
    fs::path go = p.folder.path / "go";
    fs::path read = p.folder.path / "read";
    // The command waits up to a minute for the word, then reads its file secret.
    p.start({project, "sh", "-c",
             "touch '" + ready.string() + "'; i=0; while [ ! -e '" + go.string() +
                 "' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done; cat \"$KEY\" > '" +
                 read.string() + ".part' && mv '" + read.string() + ".part' '" + read.string() +
                 "'"},
            [] { setsid(); });
    ASSERT_TRUE(waitFor(ready));
    kill(p.pid, SIGKILL);
    EXPECT_EQ(p.wait(60s), 137);
    KeltoProcess next;
    EXPECT_EQ(next.run({project, "true"}), 0) << next.err();
    EXPECT_EQ(runFoldersOf(p.pid).size(), 1u);
    std::ofstream(go) << "";
    ASSERT_TRUE(waitFor(read));
    EXPECT_EQ(readWhole(read), keyBytes);
    // The command ends right after; its lock goes with it.
    auto deadline = std::chrono::steady_clock::now() + 60s;
    do {
        EXPECT_EQ(next.run({project, "true"}), 0) << next.err();
    } while (!runFoldersOf(p.pid).empty() && std::chrono::steady_clock::now() < deadline);
    EXPECT_TRUE(runFoldersOf(p.pid).empty());
}

// In a folder on another drive than the home Trash, a replace sends the old file to that drive's
// own Trash, recorded as coming from its place on the drive, and writes the new one.
TEST_F(KeltoExecutable, AnExampleReplacedOnAnotherDriveGoesToThatDrivesTrash) {
    KeltoProcess p;
    const fs::path data = p.folder.path / "data";
    p.extraEnvironment["XDG_DATA_HOME"] = data.string();
    AnotherDriveFolder drive(p.folder.path);
    if (!drive.missing().empty())
        GTEST_SKIP() << drive.missing();
    const fs::path work = drive / "my app";
    fs::create_directory(work);
    std::ofstream(work / ".env.example") << "OLD=1\n";

    p.start({"export", project, ".env.example", "--example", "--replace"}, [work] {
        if (chdir(work.c_str()) != 0)
            _exit(120);
    });
    ASSERT_EQ(p.wait(), 0) << p.err();
    EXPECT_TRUE(p.out().starts_with("Wrote .env.example with ")) << p.out();
    const std::string text = readWhole(work / ".env.example");
    EXPECT_NE(text.find("TOKEN="), std::string::npos) << text;
    EXPECT_EQ(text.find("token-value-123"), std::string::npos) << text;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(work))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{".env.example"});

    const auto trashed =
        drive.trashedFrom(drive.path().filename().string() + "/my%20app/.env.example");
    ASSERT_TRUE(trashed) << "not in " << AnotherDriveFolder::trash();
    EXPECT_EQ(readWhole(trashed->item), "OLD=1\n");
    EXPECT_NE(trashed->info.find("\nDeletionDate="), std::string::npos) << trashed->info;
    EXPECT_FALSE(fs::exists(data)) << "the home Trash was used";
}
