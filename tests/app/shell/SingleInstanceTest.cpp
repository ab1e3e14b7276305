/*
 * Starts the application's claim on a namespace several times within one process and checks who
 * gets it. SingleInstance::begin either claims the lock and socket, hands over to the running one,
 * or fails with a message. Each test has a run-time folder of its own, passed in through the
 * environment, so claims can't meet across tests. Dropping the socket while keeping the lock
 * stands for a first start that runs but doesn't listen. Where a second start must wait for the
 * first, it runs on another thread.
 */
#include "app/shell/SingleInstance.h"
#include "app/shell/LinkListener.h"
#include "core/platform/AppHandOff.h"
#include "tests/app/shell/ShellFakes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <stdlib.h>
#include <thread>

using namespace orrindel;
using namespace orrindel::testing;
namespace fs = std::filesystem;

namespace {

struct RuntimeFolder {
    fs::path path;
    RuntimeFolder() {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and it
        // creates the folder for its owner only.
        std::string pattern = (fs::temp_directory_path() / "orrindel-instance-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~RuntimeFolder() {
        // The error code keeps remove_all from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    // An empty name leaves the variable out altogether instead of setting it to an empty text.
    Environment environment(std::string ns = "test") const {
        Environment env{{"XDG_RUNTIME_DIR", path.string()}};
        if (!ns.empty())
            env["ORRINDEL_NAMESPACE"] = ns;
        return env;
    }
};

// Unwraps an outcome that has to be a claim. For a different outcome the get throws, which ends
// the calling test after the failure message has been recorded.
SingleInstance::Claimed claimed(SingleInstance::Outcome outcome) {
    if (auto* failed = std::get_if<SingleInstance::Failed>(&outcome))
        ADD_FAILURE() << failed->message;
    EXPECT_TRUE(std::holds_alternative<SingleInstance::Claimed>(outcome));
    return std::move(std::get<SingleInstance::Claimed>(outcome));
}

} // namespace

TEST(SingleInstance, TheFirstStartClaimsItsNamespaceInAPrivateFolder) {
    RuntimeFolder runtime;
    auto first = claimed(SingleInstance::begin(runtime.environment(), ownExecutable()));
    EXPECT_TRUE(first.lock.held());
    EXPECT_EQ(first.socketPath, runtime.path / "orrindel" / "test.socket");
    // The mask drops the set-id and sticky bits, so exactly mode 0700 is compared.
    EXPECT_EQ(fs::status(runtime.path / "orrindel").permissions() & fs::perms::all,
              fs::perms::owner_all);
    // The tool looks for the same socket.
    AppHandOff tool{.socketFolder = (runtime.path / "orrindel").string(), .namespaceName = "test"};
    EXPECT_EQ(tool.socketPath(), first.socketPath.string());
}

TEST(SingleInstance, ASecondStartHandsReopenToTheRunningOneAndEnds) {
    RuntimeFolder runtime;
    auto first = claimed(SingleInstance::begin(runtime.environment(), ownExecutable()));
    std::vector<std::string> taken;
    // Takes over only the socket; the lock stays in first and keeps the namespace claimed for the
    // whole test.
    LinkListener listener(std::move(first.socket), first.socketPath,
                          [&](const std::string& line) { taken.push_back(line); });
    std::optional<SingleInstance::Outcome> second;
    // The second start waits for an answer that the listener gives from this thread's event loop,
    // so it needs a thread of its own.
    std::thread start(
        [&] { second = SingleInstance::begin(runtime.environment(), ownExecutable()); });
    ASSERT_TRUE(spinUntil([&] { return !taken.empty(); }));
    start.join();
    EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(*second));
    EXPECT_EQ(taken, std::vector<std::string>{"reopen"});
}

TEST(SingleInstance, ASecondStartWaitsForTheFirstToListen) {
    RuntimeFolder runtime;
    auto first = claimed(SingleInstance::begin(runtime.environment(), ownExecutable()));
    // The first is still starting: its socket isn't there yet.
    fs::remove(first.socketPath);
    // The lock is still held, so the namespace counts as taken although nobody can connect.
    first.socket.reset();
    std::optional<SingleInstance::Outcome> second;
    std::thread start(
        [&] { second = SingleInstance::begin(runtime.environment(), ownExecutable()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(second.has_value());
    std::string error;
    // Listens again at the path the second start is trying, as a first start does once it is
    // ready.
    UniqueFd socket = listenAt(first.socketPath, error);
    ASSERT_TRUE(socket) << error;
    std::vector<std::string> taken;
    LinkListener listener(std::move(socket), first.socketPath,
                          [&](const std::string& line) { taken.push_back(line); });
    ASSERT_TRUE(spinUntil([&] { return !taken.empty(); }));
    start.join();
    EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(*second));
}

// The second start notices at once that the first has gone, long before its own time limit.
TEST(SingleInstance, AFirstThatEndedWithoutAnsweringLeavesTheClaimToTheNext) {
    RuntimeFolder runtime;
    auto first = claimed(SingleInstance::begin(runtime.environment(), ownExecutable()));
    // Holds its claim without listening, then ends.
    first.socket.reset();
    // The explicit launch policy gives the second start a real thread; a deferred one would not
    // run until get.
    auto second = std::async(std::launch::async, [&] {
        return SingleInstance::begin(runtime.environment(), ownExecutable(),
                                     std::chrono::minutes(3));
    });
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
        << "the second start did not wait for the first";
    // Releases the lock. With its own limit at three minutes, the second start can finish within
    // the 60 seconds below only by noticing this.
    first = {};
    ASSERT_EQ(second.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the second start waited on after the first had ended";
    auto outcome = second.get();
    auto* took = std::get_if<SingleInstance::Claimed>(&outcome);
    ASSERT_TRUE(took);
    EXPECT_TRUE(took->lock.held());
}

TEST(SingleInstance, ARunningOneThatNeverAnswersFailsAtTheLimit) {
    RuntimeFolder runtime;
    auto first = claimed(SingleInstance::begin(runtime.environment(), ownExecutable()));
    first.socket.reset();
    // Can run on this thread, since no listener has to answer here and the call ends by itself
    // after 300 milliseconds.
    auto outcome = SingleInstance::begin(runtime.environment(), ownExecutable(),
                                         std::chrono::milliseconds(300));
    auto* failed = std::get_if<SingleInstance::Failed>(&outcome);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, "Orrindel is already running in this namespace but didn't answer.");
}

TEST(SingleInstance, TheTestAndTheDefaultNamespaceEachHaveTheirOwn) {
    RuntimeFolder runtime;
    auto test = claimed(SingleInstance::begin(runtime.environment("test"), ownExecutable()));
    // Only the exact name test selects the test namespace, so "Test" and "test " with its space
    // land in the default one. Had one of them selected test, begin would have met the claim still
    // held above and failed.
    for (std::string other : {"", "default", "Test", "test "}) {
        auto outcome = SingleInstance::begin(runtime.environment(other), ownExecutable(),
                                             std::chrono::milliseconds(200));
        // Goes out of scope with each round and releases the default namespace, so the next name
        // can claim it again.
        auto own = claimed(std::move(outcome));
        EXPECT_EQ(own.socketPath, runtime.path / "orrindel" / "default.socket") << other;
    }
}

TEST(SingleInstance, AFolderOpenToOthersIsRefused) {
    RuntimeFolder runtime;
    fs::create_directory(runtime.path / "orrindel");
    // Gives the folder mode 0705 before begin sees it, so it exists already but others can read
    // and enter it.
    fs::permissions(runtime.path / "orrindel",
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    auto outcome = SingleInstance::begin(runtime.environment(), ownExecutable());
    auto* failed = std::get_if<SingleInstance::Failed>(&outcome);
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->message.empty());
    // The refusal has to come before a socket is made in the folder.
    EXPECT_FALSE(fs::exists(runtime.path / "orrindel" / "test.socket"));
}
