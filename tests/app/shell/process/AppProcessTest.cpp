// The built executable as the application, with the tool handing it links, as a user runs them.
#include "tests/app/shell/process/AppProcess.h"
#include "tests/app/shell/ConnectionFlood.h"
#include "tests/support/KeyringSession.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace orrindel;
using namespace orrindel::test;
using orrindel::testing::ConnectionFlood;

namespace {

const std::string executable = ORRINDEL_EXECUTABLE;

std::string exeOf(pid_t pid) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

std::string environmentOf(pid_t pid) {
    return readWhole("/proc/" + std::to_string(pid) + "/environ");
}

// The memory a process holds of its own (its heap, among it), in bytes.
std::size_t anonymousMemoryOf(pid_t pid) {
    std::istringstream status(readWhole("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("RssAnon:"))
            return std::stoul(line.substr(8)) * 1024;
    return 0;
}

class AppProcess : public ::testing::Test {
  protected:
    AppSession session;

    void SetUp() override {
        if (!session.environment.contains("DBUS_SESSION_BUS_ADDRESS"))
            ORRINDEL_KEYRING_MISSING("no session bus (run inside scripts/with-keyring.sh)");
        std::ofstream(session.work() / "f.env") << "A=1\n";
    }

    // Starts the application directly and waits until it listens.
    Process& startApplication(std::optional<Environment> env = std::nullopt,
                              const std::string& ns = "test") {
        Process& app = session.start(executable, "orrindel", {}, env);
        EXPECT_TRUE(waitUntil([&] { return listenerOf(session.socket(ns)) == app.pid; }))
            << app.errors();
        return app;
    }

    Process& kelto(const std::vector<std::string>& arguments,
                   std::optional<Environment> env = std::nullopt,
                   const std::function<void()>& beforeExec = {}) {
        return session.start(executable, "kelto", arguments, env, beforeExec);
    }
};

} // namespace

TEST_F(AppProcess, TheNameChoosesTheToolOrTheApplication) {
    Environment noDisplay = session.environment;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        noDisplay.erase(name);
    struct Case {
        std::string name;
        bool tool;
    } cases[] = {{"kelto", true},  {"./kelto", true}, {"/usr/local/bin/kelto", true},
                 {"Kelto", false}, {"kelto2", false}, {"orrindel", false}};
    for (const auto& c : cases) {
        Process& p = session.start(executable, c.name, {"help"}, noDisplay);
        ASSERT_TRUE(p.wait()) << c.name;
        if (c.tool) {
            EXPECT_EQ(*p.status, 0) << c.name;
            EXPECT_TRUE(p.output().starts_with("usage: kelto")) << c.name;
        } else {
            EXPECT_EQ(*p.status, 1) << c.name;
            EXPECT_EQ(p.errors(), "orrindel: no display to open the windows on (DISPLAY and "
                                  "WAYLAND_DISPLAY are unset).\n")
                << c.name;
        }
    }
}

TEST_F(AppProcess, TheRunningApplicationTakesImportAndExportThenEndsCleanly) {
    session.finishSetup();
    Process& app = startApplication();
    Process& exported = kelto({"export", "shared", "out.env"});
    ASSERT_EQ(exported.wait(20s), 0) << exported.errors();
    EXPECT_EQ(exported.output(), "Opened in Orrindel: review and click Export.\n");
    // The export's sheet is open, so the import waits, and kelto says so.
    Process& import = kelto({"import", "shared", "f.env"});
    ASSERT_EQ(import.wait(20s), 1) << import.errors();
    EXPECT_EQ(import.output(), "");
    EXPECT_EQ(import.errors(), "kelto: Import can't open right now. Finish or close what's open "
                               "in Orrindel, then run kelto import again.\n");
    EXPECT_EQ(listenerOf(session.socket()), app.pid) << "no second application";

    ::kill(app.pid, SIGTERM);
    EXPECT_EQ(app.wait(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(session.socket())));
}

TEST_F(AppProcess, TheToolStartsTheApplicationInItsNamespaceWhenNoneRuns) {
    session.finishSetup();
    auto begun = std::chrono::steady_clock::now();
    Process& import = kelto({"import", "shared", "f.env"});
    ASSERT_EQ(import.wait(20s), 0) << import.errors();
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 15s);
    EXPECT_EQ(import.output(), "Opened in Orrindel: review and click Import.\n");
    auto app = listenerOf(session.socket());
    ASSERT_TRUE(app);
    EXPECT_EQ(exeOf(*app), fs::canonical(executable).string());
    EXPECT_NE(environmentOf(*app).find(std::string("ORRINDEL_NAMESPACE=test") + '\0'),
              std::string::npos);

    Process& again = kelto({"import", "shared", "f.env"});
    ASSERT_EQ(again.wait(20s), 1) << again.errors();
    EXPECT_EQ(
        again.errors(),
        "kelto: An import is already open. Finish or cancel it, then run kelto import again.\n");
    EXPECT_EQ(listenerOf(session.socket()), app) << "the running one took the second link";
}

// The application takes the link, but the sentence that says so can't reach a standard output
// that was closed when kelto started: kelto says that instead and fails, as every command that
// writes there does.
TEST_F(AppProcess, ImportAndExportReportAClosedStandardOutput) {
    session.finishSetup();
    const std::vector<std::string> commands[] = {{"export", "shared", "out.env"},
                                                 {"import", "shared", "f.env"}};
    for (const auto& arguments : commands) {
        Process& app = startApplication();
        Process& tool = kelto(arguments, std::nullopt, [] { ::close(1); });
        ASSERT_EQ(tool.wait(20s), 1) << arguments[0] << ": " << tool.errors();
        EXPECT_EQ(tool.errors(), "kelto: can't write to standard output: Bad file descriptor\n")
            << arguments[0];
        // Ended for the next command, whose sheet the open one would hold back.
        ::kill(app.pid, SIGTERM);
        EXPECT_EQ(app.wait(), 0) << arguments[0];
    }
}

// What the window says when it does not open a link, kelto says too, and fails.
TEST_F(AppProcess, ALinkTheApplicationRefusesFailsWithItsSentence) {
    const std::string missingFolder = (session.work() / "gone").string();
    struct Case {
        std::string name;
        bool setupDone;
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {"import on a first start, which shows the setup",
         false,
         {"import", "shared", "f.env"},
         "kelto: Import can't open right now. Finish or skip setup first, then run kelto import "
         "again.\n"},
        {"export on a first start",
         false,
         {"export", "shared", "out.env"},
         "kelto: Can't export now. Finish or skip setup first, then run kelto export again.\n"},
        {"export into a folder that does not exist",
         true,
         {"export", "shared", "gone/out.env"},
         "kelto: Something went wrong. " + missingFolder + " can't be opened.\n"},
    };
    // One user, in order: the first start, a later one, and one after the setup.
    for (const auto& c : cases) {
        if (c.setupDone)
            session.finishSetup();
        Process& tool = kelto(c.arguments);
        ASSERT_EQ(tool.wait(30s), 1) << c.name << ": " << tool.output() << tool.errors();
        EXPECT_EQ(tool.errors(), c.err) << c.name;
        EXPECT_EQ(tool.output(), "") << c.name;
        // The application stays, showing the same sentence.
        auto app = listenerOf(session.socket());
        ASSERT_TRUE(app) << c.name;
        session.end(*app);
    }
}

TEST_F(AppProcess, AnApplicationThatCannotStartIsStatusFive) {
    Environment noDisplay = session.environment;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        noDisplay.erase(name);
    auto begun = std::chrono::steady_clock::now();
    Process& import = kelto({"import", "shared", "f.env"}, noDisplay);
    ASSERT_EQ(import.wait(20s), 5) << import.errors();
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 16s);
    EXPECT_EQ(import.errors(), "kelto: couldn't open Orrindel\n");
    EXPECT_FALSE(listenerOf(session.socket()));
}

TEST_F(AppProcess, ASecondStartLeavesOneApplication) {
    Process& first = startApplication();
    Process& second = session.start(executable, "orrindel", {});
    EXPECT_EQ(second.wait(), 0) << second.errors();
    EXPECT_TRUE(first.running());
    EXPECT_EQ(listenerOf(session.socket()), first.pid);
}

TEST_F(AppProcess, TwoStartsAtOnceLeaveOneApplication) {
    Process& a = session.start(executable, "orrindel", {});
    Process& b = session.start(executable, "orrindel", {});
    // One of them hands over to the other and ends.
    ASSERT_TRUE(waitUntil([&] { return !a.running() || !b.running(); }));
    Process& ended = a.running() ? b : a;
    Process& stays = a.running() ? a : b;
    EXPECT_EQ(ended.status, 0) << ended.errors();
    EXPECT_TRUE(waitUntil([&] { return listenerOf(session.socket()) == stays.pid; }));
    EXPECT_TRUE(stays.running());
}

TEST_F(AppProcess, TheTestAndTheDefaultNamespaceNeverMeet) {
    session.finishSetup();
    Environment defaults = session.environment;
    defaults.erase("ORRINDEL_NAMESPACE");
    Process& standard = startApplication(defaults, "default");

    // The test namespace's tool does not reach the default application: it starts its own.
    Process& testImport = kelto({"import", "shared", "f.env"});
    ASSERT_EQ(testImport.wait(20s), 0) << testImport.errors();
    auto testApp = listenerOf(session.socket("test"));
    ASSERT_TRUE(testApp);
    EXPECT_NE(*testApp, standard.pid);
    EXPECT_EQ(listenerOf(session.socket("default")), standard.pid);

    // The default namespace's tool reaches the default application only.
    Process& defaultImport = kelto({"import", "shared", "f.env"}, defaults);
    ASSERT_EQ(defaultImport.wait(20s), 0) << defaultImport.errors();
    EXPECT_EQ(listenerOf(session.socket("default")), standard.pid);
    EXPECT_EQ(listenerOf(session.socket("test")), testApp);
    EXPECT_TRUE(standard.running());
}

TEST_F(AppProcess, TheToolLoadsNoQt) {
    Environment traced = session.environment;
    traced["LD_DEBUG"] = "libs";
    Process& list = kelto({"list"}, traced);
    ASSERT_EQ(list.wait(), 0) << list.errors();
    EXPECT_NE(list.errors().find("liborrindel_kelto.so"), std::string::npos);
    EXPECT_EQ(list.errors().find("libQt"), std::string::npos);
}

// A local process that connects in a loop, hanging up at once or waiting to be ended, leaves
// nothing behind: whatever a connection holds goes with it, a timer for its time limit among it,
// so the application holds no more memory than before, and kelto is answered afterwards.
TEST_F(AppProcess, AfterAFloodOfConnectionsKeltoImportIsAnswered) {
    session.finishSetup();
    Process& app = startApplication();
    const auto flood = [&](std::size_t peers, ConnectionFlood::Peers kind) {
        ConnectionFlood flooding(session.socket(), peers, 60s, kind);
        EXPECT_TRUE(waitUntil([&] { return flooding.finished(); }, 60s));
        EXPECT_EQ(flooding.connections(), peers);
    };
    // What the first connections allocate once is in place before counting.
    flood(2'000, ConnectionFlood::Peers::hangUp);
    flood(2'000, ConnectionFlood::Peers::waitToBeEnded);
    const std::size_t before = anonymousMemoryOf(app.pid);
    flood(50'000, ConnectionFlood::Peers::hangUp);
    flood(50'000, ConnectionFlood::Peers::waitToBeEnded);
    // A few hundred bytes a connection left behind would be more than ten megabytes here.
    const std::size_t after = anonymousMemoryOf(app.pid);
    EXPECT_LT(after, before + 6 * 1024 * 1024) << "grew by " << (after - before) << " bytes";
    Process& import = kelto({"import", "shared", "f.env"});
    ASSERT_EQ(import.wait(20s), 0) << import.errors();
    EXPECT_EQ(import.output(), "Opened in Orrindel: review and click Import.\n");
    EXPECT_EQ(listenerOf(session.socket()), app.pid);
}

// While a flood of connections goes on, kelto is answered, and a quit signal ends the application
// cleanly.
TEST_F(AppProcess, DuringAFloodOfConnectionsKeltoIsAnsweredAndAQuitSignalEndsIt) {
    session.finishSetup();
    Process& app = startApplication();
    // Longer than the application may take to end.
    ConnectionFlood flood(session.socket(), ConnectionFlood::unlimited, 60s);
    ASSERT_TRUE(waitUntil([&] { return flood.connections() > 5'000; }));
    Process& import = kelto({"import", "shared", "f.env"});
    EXPECT_EQ(import.wait(20s), 0) << import.errors();
    EXPECT_EQ(import.output(), "Opened in Orrindel: review and click Import.\n");
    ASSERT_FALSE(flood.finished()) << "the flood ended before kelto was answered";

    ::kill(app.pid, SIGTERM);
    EXPECT_EQ(app.wait(30s), 0) << "the application went on after the quit signal";
    EXPECT_FALSE(fs::exists(fs::symlink_status(session.socket())));
}
