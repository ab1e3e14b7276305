// KeePassXC with its confirmations on (scripts/with-keepassxc.sh --confirm): a program may read
// an item it did not make only once the user allowed it in KeePassXC's "Access Request" window.
// The application's store shows that window and waits for the answer, which this test gives with
// xdotool as a user would with the keyboard; kelto shows nothing and ends with status 4. Skipped
// in every other session.

#include "tests/platform/ChildProcess.h"
#include "tests/platform/TestKeychain.h"

#include "core/store/Project.h"
#include "core/store/StoreError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <unistd.h>

namespace orrindel {
namespace {

using ::testing::HasSubstr;
using testing::runChild;

constexpr const char* accessWindow = "Access Request";

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::map<std::string, std::string> testNamespace() {
    auto environment = testing::processEnvironment();
    environment["ORRINDEL_NAMESPACE"] = "test";
    return environment;
}

// xdotool on KeePassXC's display.
testing::ChildResult xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    return runChild(arguments, {"DISPLAY=" + environmentValue("ORRINDEL_KEEPASSXC_DISPLAY")},
                    30000);
}

// Waits for KeePassXC's access window and answers it with `key`; false when none came.
bool answerAccessRequest(const std::string& key) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        auto found = xdotool({"search", "--onlyvisible", "--name", accessWindow});
        std::string window = found.output.substr(0, found.output.find('\n'));
        if (found.exitStatus == 0 && !window.empty())
            return xdotool({"windowactivate", "--sync", window, "key", key}).exitStatus == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

class KeychainConfirmation : public ::testing::Test {
  protected:
    void SetUp() override {
        if (environmentValue("ORRINDEL_KEEPASSXC_CONFIRM") != "true")
            GTEST_SKIP() << "runs in scripts/with-keepassxc.sh --confirm";
        // Made by this connection, which KeePassXC lets read it without asking.
        writer = KeychainStore::make(testNamespace(), {.allowed = true});
        writer->createProject(project);
        writer->saveSecret({project, "API_KEY", toBytes("s3cr3t"), {}});
    }
    void TearDown() override {
        if (!writer)
            return;
        writer->deleteSecret(project, "API_KEY");
        writer->deleteRawItem(writer->service(project), std::string(Project::markerAccount));
    }

    const std::string project = "confirm-" + std::to_string(::getpid());
    std::unique_ptr<KeychainStore> writer;
};

TEST_F(KeychainConfirmation, TheToolEndsWithStatusFourAndSaysHowToTurnItOff) {
    auto kelto = runChild({KELTO_EXECUTABLE, project, "--", "/bin/true"},
                          {"ORRINDEL_NAMESPACE=test"}, 60000);
    EXPECT_FALSE(kelto.timedOut);
    EXPECT_EQ(kelto.exitStatus, 4) << kelto.output;
    EXPECT_THAT(kelto.output, HasSubstr("the keyring asked for a confirmation, and kelto never "
                                        "shows one; turn that confirmation off in the keyring's "
                                        "settings"));
    EXPECT_THAT(kelto.output, HasSubstr("\"Confirm when passwords are retrieved by clients\""));
    // Nothing is left waiting for an answer.
    EXPECT_NE(xdotool({"search", "--onlyvisible", "--name", accessWindow}).exitStatus, 0);
}

struct Answer {
    const char* key;
    bool allowed;
    friend void PrintTo(const Answer& answer, std::ostream* out) { *out << answer.key; }
};

class KeychainConfirmationAnswer : public KeychainConfirmation,
                                   public ::testing::WithParamInterface<Answer> {};

TEST_P(KeychainConfirmationAnswer, TheApplicationShowsThePromptAndTakesTheAnswer) {
    // A new connection, as another start of the application.
    auto reader = KeychainStore::make(testNamespace(), {.allowed = true});
    auto read = std::async(std::launch::async, [&]() -> std::string {
        try {
            auto secret = reader->secret(project, "API_KEY");
            return secret ? std::string(secret->value.begin(), secret->value.end()) : "none";
        } catch (const StoreError& error) {
            return error.message();
        }
    });
    ASSERT_TRUE(answerAccessRequest(GetParam().key)) << "KeePassXC asked nothing";
    ASSERT_EQ(read.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    if (GetParam().allowed)
        EXPECT_EQ(read.get(), "s3cr3t");
    else
        EXPECT_EQ(read.get(), "The keyring isn't available (the keyring's request for "
                              "confirmation was declined; try again and allow it).");
}

INSTANTIATE_TEST_SUITE_P(Answers, KeychainConfirmationAnswer,
                         ::testing::Values(Answer{"Return", true}, Answer{"Escape", false}),
                         [](const auto& info) {
                             return std::string(info.param.allowed ? "Allowed" : "Declined");
                         });

} // namespace
} // namespace orrindel
