#include "KeltoProcess.h"

#include "tests/support/SilentBus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>

using namespace orrindel;
using namespace orrindel::test;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace {

struct Ending {
    bool exited = false;
    int code = -1;
};

// How the process ended, telling an exit status apart from a death by signal.
Ending waitForEnd(pid_t pid, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) == pid)
            return WIFEXITED(raw) ? Ending{true, WEXITSTATUS(raw)} : Ending{false, WTERMSIG(raw)};
        std::this_thread::sleep_for(5ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return {};
}

class SignalWhileReading : public ::testing::TestWithParam<int> {};

// The keyring's bus hangs; a signal ends the run with 128 plus its number, no command started.
TEST_P(SignalWhileReading, EndsTheRunWithItsNumber) {
    SilentBus bus;
    ASSERT_TRUE(bus.ok());
    KeltoProcess kelto;
    kelto.extraEnvironment["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    auto marker = kelto.folder.path / "started";
    kelto.start({"any-project", "touch", marker.string()});
    ASSERT_TRUE(bus.acceptOne(60s)) << "kelto never connected: " << kelto.err();
    kill(kelto.pid, GetParam());
    auto ending = waitForEnd(kelto.pid, 20s);
    EXPECT_TRUE(ending.exited) << "ended by signal " << ending.code;
    EXPECT_EQ(ending.code, 128 + GetParam()) << kelto.err();
    EXPECT_FALSE(std::filesystem::exists(marker));
}

INSTANTIATE_TEST_SUITE_P(Watched, SignalWhileReading,
                         ::testing::Values(SIGINT, SIGQUIT, SIGTERM, SIGHUP));

// A session bus that was stopped takes connections and never answers: after the keyring's time
// limit (shortened here to a second) the run and the listing report an unavailable keyring.
TEST(KeyringWait, AStoppedBusDaemonIsAnUnavailableKeyring) {
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    std::vector<std::string> words = {"dbus-daemon", "--session", "--nofork", "--print-address=1"};
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t daemon = -1;
    ASSERT_EQ(posix_spawnp(&daemon, "dbus-daemon", &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string address;
    char c = 0;
    pollfd readable{pipeFds[0], POLLIN, 0};
    while (poll(&readable, 1, 60000) == 1 && read(pipeFds[0], &c, 1) == 1 && c != '\n')
        address += c;
    close(pipeFds[0]);
    ASSERT_FALSE(address.empty()) << "dbus-daemon gave no address";
    kill(daemon, SIGSTOP);

    KeltoProcess run;
    KeltoProcess list;
    for (auto* kelto : {&run, &list}) {
        kelto->extraEnvironment["DBUS_SESSION_BUS_ADDRESS"] = address;
        kelto->extraEnvironment["ORRINDEL_KEYRING_TIME_LIMIT"] = "1";
    }
    run.start({"any-project", "true"});
    list.start({"list"});
    EXPECT_EQ(run.wait(120s), 4);
    EXPECT_THAT(run.err(), HasSubstr("didn't answer in time"));
    EXPECT_EQ(list.wait(120s), 4);
    EXPECT_THAT(list.err(), HasSubstr("didn't answer in time"));

    kill(daemon, SIGKILL);
    kill(daemon, SIGCONT);
    waitpid(daemon, nullptr, 0);
}

} // namespace
