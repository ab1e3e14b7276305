// The window manager held stopped for the tests of windows framed late: the display keeps answering
// the other clients while it is held, and it goes on again however the program holding it ends.

#include "tests/keyboard/PausedWindowManager.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/XDisplay.h"

#include <QCoreApplication>
#include <QProcess>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace orrindel::testing {
namespace {

using namespace std::chrono_literals;

// This test program running one of the helper cases below, which are left out of a normal run.
class HelperRun {
  public:
    explicit HelperRun(const char* test) {
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=PausedWindowManager.") + test});
    }
    // Waits until it has written the line; false when it ended first.
    bool says(const QByteArray& line) {
        return eventually([&] {
                   said_ += process_.readAllStandardOutput();
                   return said_.contains(line + '\n') || process_.state() == QProcess::NotRunning;
               }) &&
               process_.state() == QProcess::Running;
    }
    pid_t pid() const { return static_cast<pid_t>(process_.processId()); }
    QProcess& process() { return process_; }

  private:
    QProcess process_;
    QByteArray said_;
};

// The display's window manager as the root window names it, another process named there for as
// long as the object lives.
class NamedWindowManager {
  public:
    explicit NamedWindowManager(pid_t standIn) : real_(windowManagerProcess()) { name(standIn); }
    ~NamedWindowManager() { name(real_); }
    NamedWindowManager(const NamedWindowManager&) = delete;
    NamedWindowManager& operator=(const NamedWindowManager&) = delete;

  private:
    void name(pid_t process) const {
        const auto value = static_cast<std::uint32_t>(process);
        xcb_change_property(x_.get(), XCB_PROP_MODE_REPLACE, x_.screen()->root,
                            x_.atom("_OPENBOX_PID"), XCB_ATOM_CARDINAL, 32, 1, &value);
        answersWithin(x_, 30s);
    }

    XConnection x_;
    pid_t real_;
};

// Lets the window manager go on, whatever a test left it as.
struct GoesOnAfterwards {
    ~GoesOnAfterwards() {
        if (const pid_t manager = windowManagerProcess(); manager > 0)
            kill(manager, SIGCONT);
    }
};

// A window manager holds the display grabbed now and then, as openbox does while it reads a
// window's icons or takes a new window on: stopped then, it would keep every other client waiting,
// the application and the test that is to let it go on.
TEST(PausedWindowManager, IsHeldOnlyWhileTheDisplayAnswersOthers) {
    HelperRun standIn("DISABLED_GrabsTheDisplayNowAndThen");
    ASSERT_TRUE(standIn.says("grabbing")) << standIn.process().readAllStandardError().toStdString();
    const NamedWindowManager named(standIn.pid());
    const XConnection other;
    ASSERT_TRUE(other.get());
    for (int round = 0; round < 16; ++round) {
        bool answered = false;
        {
            const PausedWindowManager busy;
            ASSERT_TRUE(busy.paused()) << "the window manager did not stop in round " << round;
            answered = answersWithin(other, 30s);
        }
        ASSERT_TRUE(answered) << "the display answered no other client in round " << round;
    }
}

// Run by the test above: the display grabbed most of the time, let go for as long as the next grab
// takes to ask, or, in every other spell chosen at random, for a twentieth of a second. Whoever
// asks the display something (as the window manager is looked up) is answered just after it lets
// go, so a window manager stopped at once is stopped in the next grab about every second time: a
// window manager held without a look at the display fails the test above nearly every time, one
// held only once the display answers others is stopped outside a grab after a few tries.
TEST(PausedWindowManager, DISABLED_GrabsTheDisplayNowAndThen) {
    const XConnection x;
    ASSERT_TRUE(x.get());
    std::minstd_rand random(std::random_device{}());
    std::bernoulli_distribution coin;
    std::cout << "grabbing" << std::endl;
    for (;;) {
        xcb_grab_server(x.get());
        answersWithin(x, 30s);
        std::this_thread::sleep_for(20ms);
        xcb_ungrab_server(x.get());
        answersWithin(x, 30s);
        if (coin(random))
            std::this_thread::sleep_for(20ms);
    }
}

// All the processes that `process` started and those they started, not `process` itself.
std::vector<pid_t> startedBy(pid_t process) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        // After the name: the state, then the parent.
        char state = 0;
        int parent = 0;
        if (close == std::string::npos ||
            std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2 ||
            parent != process)
            continue;
        const auto child = static_cast<pid_t>(std::stoi(name));
        found.push_back(child);
        for (pid_t below : startedBy(child))
            found.push_back(below);
    }
    return found;
}

// Ends the process and everything it started at once, as a test's time limit does.
void killWithAllItStarted(pid_t process) {
    kill(process, SIGSTOP);
    for (pid_t started : startedBy(process))
        kill(started, SIGKILL);
    kill(process, SIGKILL);
}

TEST(PausedWindowManager, GoesOnWhenTheProgramHoldingItIsKilled) {
    const GoesOnAfterwards goesOn;
    const pid_t manager = windowManagerProcess();
    ASSERT_GT(manager, 0) << "no window manager says what it is";
    HelperRun holder("DISABLED_HeldUntilKilled");
    ASSERT_TRUE(holder.says("held")) << holder.process().readAllStandardError().toStdString();
    ASSERT_TRUE(isStopped(manager));

    killWithAllItStarted(holder.pid());
    ASSERT_TRUE(holder.process().waitForFinished(30'000));
    EXPECT_TRUE(eventually([&] { return !isStopped(manager); }))
        << "the window manager stayed stopped";
}

// Run by the test above: holds the window manager until it is killed.
TEST(PausedWindowManager, DISABLED_HeldUntilKilled) {
    const PausedWindowManager busy;
    ASSERT_TRUE(busy.paused());
    std::cout << "held" << std::endl;
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
}

} // namespace
} // namespace orrindel::testing
