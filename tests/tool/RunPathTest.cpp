#include "ToolHarness.h"

#include "core/tool/SignalCapture.h"
#include "core/tool/Spawn.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <sys/wait.h>

using namespace orrindel;
using namespace orrindel::test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    return names;
}

// A process id that belonged to a process that has ended and been reaped.
pid_t deadPid() {
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

} // namespace

TEST(RunPath, PassesTheCommandsStatusOn) {
    ToolHarness h;
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    } cases[] = {
        {{"web", "sh", "-c", "exit 3"}, 3, ""},
        {{"web", "true"}, 0, ""},
        {{"web", "sh", "-c", "kill -KILL $$"}, 137, ""},
        {{"web", "nosuchcmd"}, 127, "kelto: command not found: nosuchcmd\n"},
        {{"web", "/tmp"}, 126, "kelto: permission denied: /tmp\n"},
        {{"web", "./missing.sh"}, 127, "kelto: command not found: ./missing.sh\n"},
        {{"web", "--require", "A,B", "true"},
         3,
         "kelto: web is missing A, B. Add them in Orrindel.\n"},
        {{"web", "--require", "TOKEN,A", "true"},
         3,
         "kelto: web is missing A. Add it in Orrindel.\n"},
        {{"web", "--require=A,A", "true"},
         3,
         "kelto: web is missing A, A. Add them in Orrindel.\n"},
        {{"web", "--require", "TOKEN,KEY", "true"}, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(h.run(c.arguments), c.status) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(h.err, c.err);
    }
    EXPECT_TRUE(entries(h.runRoot()).empty());
}

TEST(RunPath, SharedNamesCountForRequire) {
    ToolHarness h;
    h.store.addSecret(textSecret("shared", "FROM_SHARED", "shared-value"));
    EXPECT_EQ(h.run({"web", "--require", "FROM_SHARED", "true"}), 0);
}

TEST(RunPath, FileSecretsArriveAsPrivateFilesThatAreRemovedAfterwards) {
    ToolHarness h;
    fs::path copy = h.folder.path / "copy";
    fs::path info = h.folder.path / "info";
    std::string script = "cat \"$KEY\" > '" + copy.string() +
                         "'; { echo \"$KEY\"; echo \"$TOKEN\"; "
                         "stat -c %a \"$KEY\" \"$(dirname \"$KEY\")\" \"$(dirname \"$(dirname "
                         "\"$KEY\")\")\"; } > '" +
                         info.string() + "'";
    EXPECT_EQ(h.run({"web", "sh", "-c", script}), 0) << h.err;
    EXPECT_EQ(readWhole(copy), std::string("line1\n\0bytes\xff", 13));
    std::istringstream lines(readWhole(info));
    std::string path, token, fileMode, folderMode, runMode;
    lines >> path >> token >> fileMode >> folderMode >> runMode;
    std::regex form(h.runRoot() + "/" + std::to_string(getpid()) + "-[0-9A-F]{8}/KEY/key\\.pem");
    EXPECT_TRUE(std::regex_match(path, form)) << path;
    EXPECT_EQ(token, "token-value-123");
    EXPECT_EQ(fileMode, "600");
    EXPECT_EQ(folderMode, "700");
    EXPECT_EQ(runMode, "700");
    EXPECT_EQ(fs::status(h.runRoot()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(fs::path(path).parent_path().parent_path()));
    EXPECT_TRUE(entries(h.runRoot()).empty());
}

TEST(RunPath, ARunFolderMadeReadOnlyByTheCommandIsStillRemoved) {
    ToolHarness h;
    EXPECT_EQ(h.run({"web", "sh", "-c",
                     "chmod 000 \"$KEY\"; chmod 500 \"$(dirname \"$KEY\")\"; chmod 500 "
                     "\"$(dirname \"$(dirname \"$KEY\")\")\""}),
              0);
    EXPECT_TRUE(entries(h.runRoot()).empty());
}

TEST(RunPath, StaleFoldersOfEndedProcessesAreSwept) {
    ToolHarness h;
    std::string root = h.runRoot();
    fs::create_directories(root);
    fs::permissions(root, fs::perms::owner_all);
    std::string dead = std::to_string(deadPid());
    fs::create_directories(root + "/" + dead + "-1F3A9C0B/KEY");
    std::ofstream(root + "/" + dead + "-1F3A9C0B/KEY/key.pem") << "secret";
    std::vector<std::string> kept = {dead + "-1f3a9c0b", dead + "-1F3A9C0", "99999999999-1F3A9C0B",
                                     std::to_string(getpid()) + "-00000000", "other"};
    for (const auto& name : kept)
        fs::create_directory(root + "/" + name);
    std::ofstream(root + "/" + dead + "-ABCDEF01") << "a plain file";
    kept.push_back(dead + "-ABCDEF01");
    EXPECT_EQ(h.run({"web", "true"}), 0);
    auto left = entries(root);
    std::sort(left.begin(), left.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left, kept);
}

TEST(RunPath, ThePathSecretDecidesTheSearchAndCannotBeAFile) {
    ToolHarness h;
    h.store.createProject("tools");
    h.store.addSecret(fileSecret("tools", "PATH", "/bin", "path"));
    EXPECT_EQ(h.run({"tools", "--no-mask", "true"}), 1);
    EXPECT_EQ(h.err, "kelto: PATH can't be a file secret\n");
    EXPECT_FALSE(fs::exists(h.runRoot()));

    h.store.saveSecret(textSecret("tools", "PATH", h.folder.path.string()));
    fs::path tool = h.folder.path / "only-here";
    std::ofstream(tool) << "#!/bin/sh\nexit 5\n";
    fs::permissions(tool, fs::perms::owner_all);
    EXPECT_EQ(h.run({"tools", "only-here"}), 5);
    EXPECT_EQ(h.run({"tools", "true"}), 127); // the inherited PATH is not consulted
    h.environment.erase("PATH");
    EXPECT_EQ(h.run({"web", "true"}), 127);
}

TEST(RunPath, ResolvedVariablesReplaceInheritedOnesAndInvalidUtf8IsReplaced) {
    ToolHarness h;
    h.environment["HOME"] = "/inherited";
    h.environment["KEEP"] = "kept";
    h.store.addSecret(textSecret("web", "HOME", "/from-secret"));
    h.store.addSecret(textSecret("web", "ODD",
                                 std::string("a\xff"
                                             "b")));
    fs::path out = h.folder.path / "env";
    EXPECT_EQ(h.run({"web", "sh", "-c",
                     "printf '%s|%s|%s' \"$HOME\" \"$KEEP\" \"$ODD\" > '" + out.string() + "'"}),
              0);
    EXPECT_EQ(readWhole(out), "/from-secret|kept|a\xEF\xBF\xBD"
                              "b");
}

TEST(RunPath, ASignalBeforeTheStartEndsTheRunWithoutAChild) {
    std::lock_guard lock(runLock());
    SignalCapture signals;
    // Sent to this thread: other threads of the test program may not block the signal.
    pthread_kill(pthread_self(), SIGTERM);
    TemporaryFolder folder;
    fs::path marker = folder.path / "started";
    EXPECT_EQ(runDirect("/bin/sh", {"sh", "-c", "touch '" + marker.string() + "'"}, {}, signals),
              143);
    EXPECT_FALSE(fs::exists(marker));
    signals.restore();
}

TEST(RunPath, SignalStateIsRestoredAfterTheRun) {
    struct sigaction custom {
    }, before{}, after{};
    custom.sa_handler = [](int) {};
    sigaction(SIGHUP, &custom, &before);
    sigset_t maskBefore, maskAfter;
    pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore);
    ToolHarness h;
    EXPECT_EQ(h.run({"web", "nosuchcmd"}), 127);
    EXPECT_EQ(h.run({"web", "true"}), 0);
    sigaction(SIGHUP, &before, &after);
    pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter);
    EXPECT_EQ(after.sa_handler, custom.sa_handler);
    for (int signal = 1; signal <= SIGRTMAX; ++signal)
        EXPECT_EQ(sigismember(&maskBefore, signal), sigismember(&maskAfter, signal)) << signal;
}

TEST(RunPath, TheChildStartsWithACleanSignalState) {
    ToolHarness h;
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &before);
    fs::path out = h.folder.path / "status";
    // SigBlk and SigIgn of the child: nothing blocked, INT not ignored.
    EXPECT_EQ(h.run({"web", "sh", "-c",
                     "grep -E '^Sig(Blk|Ign)' /proc/self/status > '" + out.string() + "'"}),
              0);
    sigaction(SIGINT, &before, nullptr);
    std::string status = readWhole(out);
    EXPECT_NE(status.find("SigBlk:\t0000000000000000"), std::string::npos) << status;
    auto ign = status.find("SigIgn:\t");
    ASSERT_NE(ign, std::string::npos);
    unsigned long long ignored = std::stoull(status.substr(ign + 8, 16), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGINT - 1)), 0u) << status;
}

// Keyring items can carry any account; only variable names reach the command.
TEST(RunPath, NamesThatAreNotVariableNamesAreLeftOut) {
    ToolHarness h;
    h.store.foreign = {textSecret("web", "PATH=/elsewhere:", "x"), textSecret("web", "A=B", "y"),
                       textSecret("web", "LINE\nFEED", "z"),
                       fileSecret("web", "../../out", "file value", "f")};
    fs::path env = h.folder.path / "env";
    EXPECT_EQ(h.run({"web", "sh", "-c", "env > '" + env.string() + "'"}), 0) << h.err;
    EXPECT_EQ(h.err, "kelto: left out 4 secrets whose names aren't valid variable names "
                     "(../../out, A=B, LINE\\nFEED and 1 more); Orrindel shows them.\n");
    std::string seen = "\n" + readWhole(env);
    EXPECT_NE(seen.find("\nPATH=/usr/bin:/bin\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\nTOKEN=token-value-123\n"), std::string::npos) << seen;
    for (const char* absent : {"elsewhere", "A=B", "FEED", "file value", "../"})
        EXPECT_EQ(seen.find(absent), std::string::npos) << absent << " in " << seen;
    EXPECT_TRUE(entries(h.runRoot()).empty());
    EXPECT_FALSE(fs::exists(h.folder.path / "out"));

    h.store.foreign = {textSecret("web", "lower", "x")};
    EXPECT_EQ(h.run({"web", "true"}), 0);
    EXPECT_EQ(h.err, "kelto: left out 1 secret whose name isn't a valid variable name (lower); "
                     "Orrindel shows it.\n");
    h.store.foreign.clear();
    EXPECT_EQ(h.run({"web", "true"}), 0);
    EXPECT_EQ(h.err, "");
}

// The run folder holds the file secret KEY: a command that can't start leaves none of it behind.
TEST(RunPath, ACommandThatFailsToStartLeavesNoRunFolder) {
    ToolHarness h;
    fs::path garbage = h.folder.path / "garbage";
    std::ofstream(garbage) << "neither a script nor a program\n";
    fs::permissions(garbage, fs::perms::owner_all);
    EXPECT_EQ(h.run({"web", garbage.string()}), 126);
    EXPECT_EQ(h.err, "kelto: can't start " + garbage.string() + ": Exec format error\n");
    EXPECT_TRUE(entries(h.runRoot()).empty());

    // A secret's value that large is left out of the run; one in the environment kelto was
    // started with is passed on as it is, and the kernel refuses it.
    h.environment["HUGE"] = std::string(10'000'000, 'x');
    for (const char* mask : {"0", "1"}) {
        h.environment["ORRINDEL_MASK"] = mask;
        EXPECT_EQ(h.run({"web", "true"}), 126) << "masked " << mask;
        // 32 pages: 128 KiB with the usual 4 KiB pages.
        EXPECT_EQ(h.err, "kelto: can't start true: the variable HUGE is too large for the "
                         "environment (the kernel takes at most " +
                             std::to_string(32 * sysconf(_SC_PAGESIZE) / 1024) +
                             " KiB for one variable)\n");
        EXPECT_TRUE(entries(h.runRoot()).empty());
    }
}

// A secret whose value the keyring can't hand over is named as left out. The variable of its name
// that kelto was started with doesn't reach the command in its place, nor does the one of
// "shared" when the project's own can't be read; the project's own readable one stands before one
// of "shared" that can't be read. A name that isn't a variable name is no variable of the
// command's, so the one kelto was started with passes as it is.
TEST(RunPath, ASecretWhoseValueCantBeReadLeavesItsNameUnset) {
    ToolHarness h;
    h.store.addSecret(textSecret("shared", "ODD", "shared-odd"));
    h.store.unreadValues = {{"web", "ODD"}, {"shared", "LOST"}, {"shared", "TOKEN"}};
    h.store.foreign = {textSecret("web", "lower", "x")};
    for (const char* name : {"ODD", "LOST", "TOKEN", "lower"})
        h.environment[name] = "from-parent";
    fs::path out = h.folder.path / "values";
    EXPECT_EQ(h.run({"web", "sh", "-c",
                     "printf '%s|%s|%s|%s' \"${ODD-unset}\" \"${LOST-unset}\" \"$TOKEN\" "
                     "\"$(printenv lower)\" > '" +
                         out.string() + "'"}),
              0)
        << h.err;
    EXPECT_EQ(readWhole(out), "unset|unset|token-value-123|from-parent");
    EXPECT_EQ(h.err, "kelto: left out 3 secrets whose values couldn't be read (web/ODD, "
                     "shared/LOST and shared/TOKEN); another program stored them in a form the "
                     "keyring can't hand over.\n"
                     "kelto: left out 1 secret whose name isn't a valid variable name (lower); "
                     "Orrindel shows it.\n");

    EXPECT_EQ(h.run({"web", "--require", "TOKEN,ODD", "true"}), 3);
    EXPECT_TRUE(h.err.ends_with("kelto: web is missing ODD. Add it in Orrindel.\n")) << h.err;
}

// The listings tell what a run does when the project's own secret can't be read: its name is
// not shown, neither as the project's nor as the "shared" one of that name, and it is named as
// left out, in the text and the JSON listing and in an example file alike. A "shared" secret of
// another name is listed as ever.
TEST(RunPath, ListingsLeaveOutTheNameARunLeavesUnset) {
    ToolHarness h;
    h.store.addSecret(textSecret("shared", "ODD", "shared-odd"));
    h.store.addSecret(textSecret("shared", "API_KEY", "shared-api-key"));
    h.store.unreadValues = {{"web", "ODD"}};
    const std::string notice = "kelto: left out 1 secret whose value couldn't be read (web/ODD); "
                               "another program stored it in a form the keyring can't hand over.\n";
    fs::path example = h.folder.path / ".env.example";
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
    };
    for (const auto& [arguments, out] : std::vector<Case>{
             {{"list", "web"}, "API_KEY  text  (shared)\nKEY      file\nTOKEN    text\n"},
             {{"list", "web", "--json"},
              R"({"project":"web","variables":[)"
              R"({"kind":"text","masked":true,"name":"API_KEY","source":"shared"},)"
              R"({"kind":"file","masked":true,"name":"KEY","source":"project"},)"
              R"({"kind":"text","masked":true,"name":"TOKEN","source":"project"}]})"
              "\n"},
             {{"export", "web", example.string(), "--example"},
              "Wrote .env.example with 2 keys for web.\n"}}) {
        EXPECT_EQ(h.run(arguments), 0) << arguments.front() << ": " << h.err;
        EXPECT_EQ(h.out, out) << arguments.front();
        EXPECT_EQ(h.err, notice) << arguments.front();
    }
    std::string written = readWhole(example);
    EXPECT_NE(written.find("TOKEN="), std::string::npos) << written;
    EXPECT_EQ(written.find("ODD"), std::string::npos) << written;
    EXPECT_EQ(written.find("API_KEY"), std::string::npos) << written;

    fs::path values = h.folder.path / "values";
    EXPECT_EQ(h.run({"web", "sh", "-c",
                     "printf '%s|%s' \"${ODD-unset}\" \"$API_KEY\" > '" + values.string() + "'"}),
              0);
    EXPECT_EQ(readWhole(values), "unset|shared-api-key");
    EXPECT_EQ(h.err, notice);
}

// The listings and the example file show what a run gets, whatever keeps a name out of the run:
// a value that holds a NUL byte, one that is larger as text than the kernel takes for one
// variable, one that can't be read, in the project or in "shared". Each tells of it as the run
// does, and shows neither the name nor the "shared" value of it.
TEST(RunPath, ListingsAndExamplesLeaveOutEveryNameARunLeavesOut) {
    const std::size_t pages = 32 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const struct Case {
        const char* why;
        std::string project;
        // Absent: its value can't be read.
        std::optional<std::string> value;
    } cases[] = {
        {"a NUL byte", "web", std::string("before\0after", 12)},
        {"too large", "web", std::string(pages, 'x')},
        // Each byte that isn't UTF-8 reaches the command as three.
        {"too large as text", "web", std::string(pages / 3, '\xff')},
        {"unreadable", "web", std::nullopt},
        {"a NUL byte in shared", "shared", std::string("\0", 1)},
        {"too large in shared", "shared", std::string(pages, 'y')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ToolHarness h;
        h.store.addSecret(textSecret("shared", "API_KEY", "shared-api-key"));
        if (c.project == "web")
            h.store.addSecret(textSecret("shared", "OVER1", "shared-over-1"));
        if (c.value)
            h.store.addSecret(textSecret(c.project, "OVER1", *c.value));
        else
            h.store.unreadValues = {{c.project, "OVER1"}};
        h.environment["OVER1"] = "from-parent";

        fs::path values = h.folder.path / "values";
        EXPECT_EQ(
            h.run({"web", "sh", "-c",
                   "printf '%s|%s' \"${OVER1-unset}\" \"$TOKEN\" > '" + values.string() + "'"}),
            0)
            << h.err;
        EXPECT_EQ(readWhole(values), "unset|token-value-123");
        const std::string notice = h.err;
        EXPECT_TRUE(notice.starts_with("kelto: left out 1 secret whose value")) << notice;
        EXPECT_NE(notice.find("OVER1"), std::string::npos) << notice;

        EXPECT_EQ(h.run({"list", "web"}), 0);
        EXPECT_EQ(h.out, "API_KEY  text  (shared)\nKEY      file\nTOKEN    text\n");
        EXPECT_EQ(h.err, notice);

        EXPECT_EQ(h.run({"list", "web", "--json"}), 0);
        EXPECT_EQ(h.out, R"({"project":"web","variables":[)"
                         R"({"kind":"text","masked":true,"name":"API_KEY","source":"shared"},)"
                         R"({"kind":"file","masked":true,"name":"KEY","source":"project"},)"
                         R"({"kind":"text","masked":true,"name":"TOKEN","source":"project"}]})"
                         "\n");
        EXPECT_EQ(h.err, notice);

        // The example holds the project's own names, so only its own value counts there.
        fs::path example = h.folder.path / ".env.example";
        EXPECT_EQ(h.run({"export", "web", example.string(), "--example"}), 0) << h.err;
        EXPECT_EQ(h.out, "Wrote .env.example with 2 keys for web.\n");
        EXPECT_EQ(h.err, c.project == "web" ? notice : "");
        EXPECT_EQ(readWhole(example).find("OVER1"), std::string::npos) << readWhole(example);
    }
}

// An item of the project's whose attributes can't be read has no name that a read gives, but a
// search by name finds it. The name it holds is the project's: neither the "shared" value of it
// nor the one kelto was started with reaches the command in its place, and the listings don't
// show it; the notice names it. So for an item of "shared" and the environment. A name no other
// source gives is not looked for, and without such an item no search is made.
TEST(RunPath, AnItemWhoseAttributesCantBeReadStillHoldsItsName) {
    const std::string namedNotice = "kelto: left out 1 secret whose value couldn't be read (";
    const std::string namedRest =
        "); another program stored it in a form the keyring can't hand over.\n";
    const struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> unreadAttributes;
        bool sharedOdd;
        // What the command gets for ODD; empty: unset.
        std::string odd;
        std::string notice;
    } cases[] = {
        {"the project's, over shared",
         {{"web", "ODD"}},
         true,
         "",
         namedNotice + "web/ODD" + namedRest},
        {"the project's, over the environment",
         {{"web", "ODD"}},
         false,
         "",
         namedNotice + "web/ODD" + namedRest},
        {"shared's, over the environment",
         {{"shared", "ODD"}},
         false,
         "",
         namedNotice + "shared/ODD" + namedRest},
        {"the project's, of a name nothing else gives",
         {{"web", "QUIET"}},
         true,
         "odd-shared",
         "kelto: left out 1 keyring item that no project and name lead to (web/(unreadable)); "
         "Orrindel lists it as unreadable.\n"},
        {"none", {}, true, "odd-shared", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToolHarness h;
        h.store.unreadAttributes = c.unreadAttributes;
        if (c.sharedOdd)
            h.store.addSecret(textSecret("shared", "ODD", "odd-shared"));
        h.environment["ODD"] = "from-parent";
        h.environment["TOKEN"] = "from-parent";

        fs::path values = h.folder.path / "values";
        EXPECT_EQ(h.run({"web", "sh", "-c",
                         "printf '%s|%s' \"${ODD-unset}\" \"$TOKEN\" > '" + values.string() + "'"}),
                  0)
            << h.err;
        EXPECT_EQ(readWhole(values), (c.odd.empty() ? "unset" : c.odd) + "|token-value-123");
        EXPECT_EQ(h.err, c.notice);
        if (c.unreadAttributes.empty()) {
            EXPECT_EQ(h.store.namesSearched, 0u);
        }

        for (const char* json : {"", "--json"}) {
            EXPECT_EQ(h.run(json[0] ? std::vector<std::string>{"list", "web", json}
                                    : std::vector<std::string>{"list", "web"}),
                      0);
            EXPECT_EQ(h.out.find("ODD") != std::string::npos, !c.odd.empty()) << h.out;
            EXPECT_EQ(h.err, c.notice);
        }
    }
}

// Values that each fit but together pass what the kernel takes for a command's arguments and
// environment (6 MiB at most, whatever the stack limit): the run is refused with the largest
// named, whether its output is masked or not, and the run folder goes with it. Arguments that the
// kernel may refuse on their own are no fault of the secrets: that refusal is told as it is.
TEST(RunPath, SecretsTooLargeTogetherAreRefusedWithTheLargestNamed) {
    ToolHarness h;
    for (int i = 0; i < 70; ++i)
        h.store.addSecret(
            textSecret("web", "BIG_" + std::to_string(10 + i), std::string(100'000 + i, 'x')));
    const std::string refused =
        "kelto: can't start true: the secrets of web are too large together for the environment "
        "(the largest: BIG_79, BIG_78, BIG_77 and 69 more; make the largest file secrets in "
        "Orrindel)\n";
    for (const char* mask : {"0", "1"}) {
        h.environment["ORRINDEL_MASK"] = mask;
        EXPECT_EQ(h.run({"web", "true"}), 126) << "masked " << mask;
        // A masked run first says which values are too large to mask fully.
        EXPECT_TRUE(h.err.ends_with(refused)) << h.err;
        EXPECT_TRUE(entries(h.runRoot()).empty());
    }

    ToolHarness small;
    std::vector<std::string> arguments = {"web", "true"};
    for (int i = 0; i < 70; ++i)
        arguments.push_back(std::string(100'000, 'a'));
    EXPECT_EQ(small.run(arguments), 126);
    EXPECT_EQ(small.err, "kelto: can't start true: Argument list too long\n");
}

// A NUL byte would cut the value short where the command reads it. A secret's value with one is
// left out of the run; one in the environment kelto was started with refuses the run instead,
// naming the variables, and the file secret's run folder goes with it.
TEST(RunPath, EnvironmentValuesWithANulByteAreRefusedByName) {
    struct Case {
        Environment variables;
        std::string reason;
    } cases[] = {
        {{{"CUT", std::string("before\0after", 12)}}, "the variable CUT holds a NUL byte, which"},
        {{{"ENDS", std::string("value\0", 6)}, {"STARTS", std::string("\0value", 6)}},
         "the variables ENDS, STARTS hold NUL bytes, which"},
    };
    for (const auto& c : cases) {
        for (const char* mask : {"0", "1"}) {
            ToolHarness h;
            for (const auto& [name, value] : c.variables)
                h.environment[name] = value;
            h.environment["ORRINDEL_MASK"] = mask;
            EXPECT_EQ(h.run({"web", "true"}), 126) << c.reason << " masked " << mask;
            EXPECT_EQ(h.err, "kelto: can't start true: " + c.reason +
                                 " an environment variable can't carry (make it a file secret "
                                 "in Orrindel)\n");
            EXPECT_TRUE(entries(h.runRoot()).empty());
        }
    }
}

// A file secret's file name that holds a NUL byte would be cut short where the file is made: the
// run is refused with what to do about it, and only a NUL in the part of the name that is used
// counts.
TEST(RunPath, AFileNameWithANulByteIsRefusedByTheSecretsName) {
    const std::string refused = "kelto: the file secret \"CERT\" can't be written: its file name "
                                "holds a NUL byte (rename the file in Orrindel)\n";
    struct Case {
        std::string fileName;
        std::string err;
    } cases[] = {
        {std::string("cert\0.pem", 9), refused},
        {std::string("\0", 1), refused},
        {std::string("folder/\0cert", 12), refused},
        {std::string("old\0/cert.pem", 13), ""},
    };
    for (const auto& c : cases) {
        ToolHarness h;
        h.store.addSecret(fileSecret("web", "CERT", "certificate", c.fileName));
        fs::path seen = h.folder.path / "seen";
        const int status = h.run({"web", "sh", "-c", "cat \"$CERT\" > '" + seen.string() + "'"});
        EXPECT_EQ(h.err, c.err) << ::testing::PrintToString(c.fileName);
        if (c.err.empty()) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(readWhole(seen), "certificate");
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_FALSE(fs::exists(seen));
        }
        EXPECT_TRUE(entries(h.runRoot()).empty());
    }
}
