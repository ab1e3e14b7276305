#include "core/platform/SecretServiceConnection.h"

#include "core/platform/SecretServiceErrors.h"

#include <chrono>
#include <thread>

namespace orrindel {

namespace {

// Long enough for a busy keyring, short enough that a hung one is reported.
constexpr int callTimeoutMs = 10000;
// Never start a keyring by D-Bus activation: a daemon started that way is locked, and
// unlocking it would need a prompt.
constexpr GDBusCallFlags callFlags = G_DBUS_CALL_FLAGS_NO_AUTO_START;
// How long a new connection waits to be admitted before the missing default collection is believed.
constexpr int aliasAttempts = 50;
constexpr auto aliasRetryPause = std::chrono::milliseconds(10);

struct Batch {
    std::vector<DBusReply>* replies;
    std::size_t remaining;
};

struct Slot {
    Batch* batch;
    std::size_t index;
};

void onReply(GObject* source, GAsyncResult* result, gpointer data) {
    auto* slot = static_cast<Slot*>(data);
    GError* error = nullptr;
    GVariant* value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    DBusReply& reply = (*slot->batch->replies)[slot->index];
    if (value) {
        reply.value = ownVariant(value);
    } else {
        reply.status = SecretServiceErrors::fromCall(error);
        reply.objectMissing = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
                              g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
        g_error_free(error);
    }
    --slot->batch->remaining;
}

// Pushes a private main context for the calling thread, so that answers to its calls are
// dispatched here, whichever thread makes them.
class ThreadContext {
  public:
    ThreadContext() : context_(g_main_context_new()) {
        g_main_context_push_thread_default(context_);
    }
    ~ThreadContext() {
        // Answers of calls that are still on their way are dropped with the context.
        while (g_main_context_pending(context_))
            g_main_context_iteration(context_, FALSE);
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;

    void iterate() { g_main_context_iteration(context_, TRUE); }

  private:
    GMainContext* context_;
};

} // namespace

SecretServiceConnection::SecretServiceConnection(GDBusConnection* connection)
    : connection_(connection) {}

SecretServiceConnection::~SecretServiceConnection() {
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
}

bool SecretServiceConnection::isClosed() const {
    return g_dbus_connection_is_closed(connection_);
}

KeychainResult<std::unique_ptr<SecretServiceConnection>> SecretServiceConnection::open() {
    GError* error = nullptr;
    GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!address) {
        ErrorPtr owned(error);
        return {SecretServiceErrors::noSessionBus(owned.get())};
    }
    // A private connection: the shared one would end the process if the bus went away.
    GDBusConnection* raw = g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!raw) {
        ErrorPtr owned(error);
        return {SecretServiceErrors::noSessionBus(owned.get())};
    }
    std::unique_ptr<SecretServiceConnection> connection(new SecretServiceConnection(raw));

    // gnome-keyring admits a new connection as its client only a moment after its first message
    // arrives, and a session asked for before that ends the daemon, for every program at once.
    // Until then the default alias reads as "/": ask again until it names the collection, and
    // only then open the session.
    std::string collection;
    for (int attempt = 0;; ++attempt) {
        auto alias = connection->call({secretServicePath, serviceInterface, "ReadAlias",
                                       ownVariant(g_variant_new("(s)", "default")), "(o)"});
        if (!alias.status.ok())
            return {alias.status};
        const gchar* path = nullptr;
        g_variant_get(alias.value.get(), "(&o)", &path);
        collection = path;
        if (collection != "/" || attempt + 1 == aliasAttempts)
            break;
        std::this_thread::sleep_for(aliasRetryPause);
    }
    if (collection == "/")
        return {SecretServiceErrors::noDefaultCollection()};

    auto opened = connection->call(
        {secretServicePath, serviceInterface, "OpenSession",
         ownVariant(g_variant_new("(sv)", "plain", g_variant_new_string(""))), "(vo)"});
    if (!opened.status.ok())
        return {opened.status};
    const gchar* session = nullptr;
    GVariant* output = nullptr;
    g_variant_get(opened.value.get(), "(v&o)", &output, &session);
    g_variant_unref(output);
    connection->session_ = session;
    connection->collection_ = collection;
    return {KeychainStatus::success(), std::move(connection)};
}

DBusReply SecretServiceConnection::call(DBusCall call) {
    std::vector<DBusCall> calls;
    calls.push_back(std::move(call));
    return std::move(callAll(std::move(calls)).front());
}

std::vector<DBusReply> SecretServiceConnection::callAll(std::vector<DBusCall> calls) {
    std::vector<DBusReply> replies(calls.size());
    if (calls.empty())
        return replies;
    Batch batch{&replies, calls.size()};
    std::vector<Slot> slots(calls.size());
    ThreadContext context;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        slots[i] = {&batch, i};
        auto& call = calls[i];
        g_dbus_connection_call(connection_, secretServiceName, call.path.c_str(), call.interface,
                               call.method, call.arguments.get(),
                               call.replyType ? G_VARIANT_TYPE(call.replyType) : nullptr, callFlags,
                               callTimeoutMs, nullptr, onReply, &slots[i]);
    }
    while (batch.remaining > 0)
        context.iterate();
    return replies;
}

} // namespace orrindel
