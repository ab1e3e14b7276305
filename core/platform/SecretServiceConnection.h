#pragma once

#include "core/platform/GLibPointers.h"
#include "core/platform/KeychainStatus.h"

#include <memory>
#include <string>
#include <vector>

namespace orrindel {

// One method call to the Secret Service.
struct DBusCall {
    std::string path;
    const char* interface;
    const char* method;
    VariantPtr arguments;
    const char* replyType;
};

// Its answer: a value on success, else a failure with its text.
struct DBusReply {
    KeychainStatus status;
    VariantPtr value;
    // The call failed because its object does not exist, for instance an item deleted meanwhile.
    bool objectMissing = false;
};

// A private connection to the session bus with one open "plain" session of the Secret
// Service and the path of its default collection. Calls never start the service and never
// show a prompt.
class SecretServiceConnection {
  public:
    static KeychainResult<std::unique_ptr<SecretServiceConnection>> open();

    ~SecretServiceConnection();
    SecretServiceConnection(const SecretServiceConnection&) = delete;
    SecretServiceConnection& operator=(const SecretServiceConnection&) = delete;

    DBusReply call(DBusCall call);
    // Sends every call at once and waits for all the answers, in the order of the calls.
    std::vector<DBusReply> callAll(std::vector<DBusCall> calls);

    const std::string& session() const { return session_; }
    const std::string& collection() const { return collection_; }
    bool isClosed() const;

  private:
    explicit SecretServiceConnection(GDBusConnection* connection);

    GDBusConnection* connection_;
    std::string session_;
    std::string collection_;
};

inline constexpr const char* secretServiceName = "org.freedesktop.secrets";
inline constexpr const char* secretServicePath = "/org/freedesktop/secrets";
inline constexpr const char* serviceInterface = "org.freedesktop.Secret.Service";
inline constexpr const char* collectionInterface = "org.freedesktop.Secret.Collection";
inline constexpr const char* itemInterface = "org.freedesktop.Secret.Item";
inline constexpr const char* promptInterface = "org.freedesktop.Secret.Prompt";
inline constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

} // namespace orrindel
