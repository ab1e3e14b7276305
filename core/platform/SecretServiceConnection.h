#pragma once

#include "core/platform/BusPointers.h"
#include "core/platform/KeychainPrompts.h"
#include "core/platform/KeychainStatus.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orrindel {

// One method call to the Secret Service.
struct DBusCall {
    std::string path;
    const char* interface;
    const char* method;
    // Appends the arguments to the message; empty for a call without arguments. Returns a
    // negative errno when the message can't be built.
    std::function<int(sd_bus_message*)> arguments;
    // The D-Bus signature the answer must have, for example "ao"; nullptr takes any.
    const char* replySignature;
    // How many items the call asks about, which is about how long the keyring works on it.
    std::size_t items = 1;
};

// Its answer: the reply message, positioned at its start, on success; else a failure with its
// text.
struct DBusReply {
    KeychainStatus status;
    MessagePtr value;
    // The call failed because its object does not exist, for instance an item deleted meanwhile.
    bool objectMissing = false;
    // The call failed because its item is locked, for instance until the user confirms that
    // this program may read it.
    bool locked = false;
};

// How long to wait, and what ends a wait early.
struct DBusWait {
    // For one call; a batch of calls gets a little more for each call in it.
    std::chrono::milliseconds callTimeout = std::chrono::milliseconds(25000);
    // A descriptor that becomes readable when the caller no longer wants the answer (a
    // signalfd, for instance); -1 for none. It is only watched, never read.
    int interruption = -1;
    // How many items a batch leaves with the keyring at once. Keyrings answer their clients'
    // calls one at a time in the order they came: a client that sends thousands at once makes
    // every other client wait for all of them, long enough to look like a keyring that stopped
    // answering. A few at a time, each client's calls take turns with the others'.
    std::size_t itemsInFlight = 64;
};

// A private connection to the session bus with one "plain" session of the Secret Service and
// the path of its default collection. Calls never start the service, and show a prompt only
// when `completePrompt` is asked to; every wait, including the one for the bus to accept the
// connection, ends at the call's time limit. Calls from several threads take turns.
class SecretServiceConnection {
  public:
    static KeychainResult<std::unique_ptr<SecretServiceConnection>> open(DBusWait wait = {});

    ~SecretServiceConnection();
    SecretServiceConnection(const SecretServiceConnection&) = delete;
    SecretServiceConnection& operator=(const SecretServiceConnection&) = delete;

    DBusReply call(DBusCall call);
    // Sends the calls, as many at a time as the wait allows, and waits for all the answers, in
    // the order of the calls. The limit is on a silence: a batch that keeps being answered
    // takes as long as it needs.
    std::vector<DBusReply> callAll(std::vector<DBusCall> calls);
    std::size_t itemsInFlight() const { return wait_.itemsInFlight; }
    // Finishes the call that answered with the prompt at `prompt` ("/" for none): shows it for
    // the window `prompts` names and waits until the keyring reports it completed, at most until
    // the deadline. A dismissed prompt is the user's refusal. When prompts are not allowed, or
    // the deadline passes, the prompt is dismissed.
    KeychainStatus completePrompt(const std::string& prompt, const KeychainPrompts& prompts);

    // The session is opened on its own round trip by `ensureSession`, or along with a caller's
    // first calls: put `openSessionCall()` first in the batch and hand its answer to
    // `takeSession`. Once open it never changes, so `session()` may be read (also while building
    // a call's message) after either returned success.
    bool hasSession();
    DBusCall openSessionCall() const;
    KeychainStatus takeSession(const DBusReply& reply);
    KeychainStatus ensureSession();
    const std::string& session() const { return session_; }
    const std::string& collection() const { return collection_; }
    bool isClosed();
    void setInterruption(int descriptor);
    // Whether the interruption descriptor is readable now.
    bool interrupted() const;

  private:
    SecretServiceConnection(BusPtr bus, DBusWait wait);
    enum class PromptEnd { completed, dismissed, unanswered, failed };
    PromptEnd showPrompt(const std::string& prompt, const std::string& windowId,
                         std::chrono::milliseconds deadline, KeychainStatus& failure);

    std::mutex mutex_;
    BusPtr bus_;
    DBusWait wait_;
    std::string session_;
    std::string collection_;
};

// Whether the descriptor (-1: none) is readable now.
bool descriptorReadable(int descriptor);

inline constexpr const char* secretServiceName = "org.freedesktop.secrets";
inline constexpr const char* secretServicePath = "/org/freedesktop/secrets";
inline constexpr const char* serviceInterface = "org.freedesktop.Secret.Service";
inline constexpr const char* collectionInterface = "org.freedesktop.Secret.Collection";
inline constexpr const char* itemInterface = "org.freedesktop.Secret.Item";
inline constexpr const char* promptInterface = "org.freedesktop.Secret.Prompt";
inline constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

} // namespace orrindel
