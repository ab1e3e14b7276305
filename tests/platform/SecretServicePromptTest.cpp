// How the connection meets a keyring's prompt: shown for the caller's window and waited for, a
// dismissal taken as the user's refusal, an unanswered one dismissed at its deadline, and never
// shown where prompts are not allowed. The keyring here raises one prompt and answers it as told.

#include "core/platform/BusPointers.h"
#include "core/platform/SecretServiceConnection.h"
#include "core/platform/SecretServiceErrors.h"
#include "tests/support/OneClientBus.h"
#include "tests/support/SilentBus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace orrindel;
using namespace std::chrono_literals;

namespace {

constexpr const char* promptPath = "/org/freedesktop/secrets/prompt/1";

enum class Answer { complete, dismiss, never };

// A keyring with one prompt, speaking to one client on a socket of its own and standing in for
// the session bus as well (it answers Hello and AddMatch). It notes the window id the prompt was
// shown for and whether the client dismissed it.
class PromptingKeyring {
  public:
    explicit PromptingKeyring(Answer answer) : answer_(answer) {}
    PromptingKeyring(const PromptingKeyring&) = delete;
    PromptingKeyring& operator=(const PromptingKeyring&) = delete;

    bool ok() const { return bus_.ok(); }
    std::string address() const { return bus_.address(); }
    bool shown() const { return shown_; }
    bool dismissed() const { return dismissed_; }
    std::string windowId() const {
        std::lock_guard lock(mutex_);
        return windowId_;
    }

  private:
    static int onCall(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<PromptingKeyring*>(data);
        if (!sd_bus_message_is_method_call(message, nullptr, nullptr))
            return 0;
        std::string member = sd_bus_message_get_member(message);
        if (member == "Hello")
            return sd_bus_reply_method_return(message, "s", ":1.1") < 0 ? -1 : 1;
        if (member == "AddMatch")
            return sd_bus_reply_method_return(message, "") < 0 ? -1 : 1;
        if (member == "ReadAlias")
            return sd_bus_reply_method_return(message, "o",
                                              "/org/freedesktop/secrets/collection/login") < 0
                       ? -1
                       : 1;
        if (member == "Dismiss") {
            self->dismissed_ = true;
            return sd_bus_reply_method_return(message, "") < 0 ? -1 : 1;
        }
        if (member != "Prompt")
            return 0;
        const char* window = nullptr;
        if (sd_bus_message_read(message, "s", &window) < 0)
            return -1;
        {
            std::lock_guard lock(self->mutex_);
            self->windowId_ = window;
        }
        self->shown_ = true;
        if (sd_bus_reply_method_return(message, "") < 0)
            return -1;
        if (self->answer_ == Answer::never)
            return 1;
        // The new item's path, as a keyring answers the prompt of CreateItem.
        int dismissed = self->answer_ == Answer::dismiss;
        return sd_bus_emit_signal(sd_bus_message_get_bus(message), promptPath, promptInterface,
                                  "Completed", "bv", dismissed, "o",
                                  "/org/freedesktop/secrets/collection/login/1") < 0
                   ? -1
                   : 1;
    }

    Answer answer_;
    std::atomic<bool> shown_{false};
    std::atomic<bool> dismissed_{false};
    mutable std::mutex mutex_;
    std::string windowId_;
    test::OneClientBus bus_{"prompting-keyring", onCall, this};
};

struct PromptCase {
    const char* name;
    Answer answer;
    bool allowed;
    // The failure's text; empty for success.
    std::string failure;
    bool shown;
    bool dismissedByUs;
    friend void PrintTo(const PromptCase& c, std::ostream* out) { *out << c.name; }
};

class SecretServicePrompt : public ::testing::TestWithParam<PromptCase> {};

TEST_P(SecretServicePrompt, ThePromptIsShownForTheWindowAndItsAnswerTaken) {
    const auto& c = GetParam();
    PromptingKeyring keyring(c.answer);
    ASSERT_TRUE(keyring.ok());
    test::ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", keyring.address());
    auto opened = SecretServiceConnection::open({.callTimeout = 60s});
    ASSERT_TRUE(opened.status.ok()) << opened.status.text;

    // An unanswered prompt is waited for until its deadline, short here.
    auto status = opened.value->completePrompt(promptPath,
                                               {.allowed = c.allowed,
                                                .windowId = [] { return std::string("41943046"); },
                                                .deadline = c.answer == Answer::never ? 1s : 60s});

    EXPECT_EQ(status.ok(), c.failure.empty()) << status.text;
    EXPECT_EQ(status.text, c.failure);
    EXPECT_EQ(keyring.shown(), c.shown);
    if (c.shown) {
        EXPECT_EQ(keyring.windowId(), "41943046");
    }
    EXPECT_EQ(keyring.dismissed(), c.dismissedByUs);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SecretServicePrompt,
    ::testing::Values(PromptCase{"Completed", Answer::complete, true, "", true, false},
                      PromptCase{"DismissedByTheUser", Answer::dismiss, true,
                                 SecretServiceErrors::confirmationDeclined().text, true, false},
                      PromptCase{"UnansweredUntilTheDeadline", Answer::never, true,
                                 SecretServiceErrors::confirmationUnanswered().text, true, true},
                      PromptCase{"NotAllowedHere", Answer::complete, false,
                                 SecretServiceErrors::confirmationNeeded().text, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SecretServicePrompt, NoPromptNeedsNothing) {
    PromptingKeyring keyring(Answer::complete);
    ASSERT_TRUE(keyring.ok());
    test::ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", keyring.address());
    auto opened = SecretServiceConnection::open({.callTimeout = 60s});
    ASSERT_TRUE(opened.status.ok()) << opened.status.text;
    EXPECT_TRUE(opened.value->completePrompt("/", {}).ok());
    EXPECT_FALSE(keyring.shown());
    EXPECT_FALSE(keyring.dismissed());
}

} // namespace
