#include "core/platform/SecretServiceConnection.h"

#include "core/platform/SecretServiceErrors.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>

namespace orrindel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* lockedError = "org.freedesktop.Secret.Error.IsLocked";

// How long a new connection waits to be admitted before the missing default collection is believed.
constexpr int aliasAttempts = 50;
constexpr auto aliasRetryPause = std::chrono::milliseconds(10);

// The session bus as D-Bus clients find it: the address in the environment, else the
// per-user bus socket.
std::string sessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        std::string path = std::string(runtime) + "/bus";
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            return "unix:path=" + path;
    }
    return {};
}

struct Batch {
    std::vector<DBusReply>* replies;
    // Calls not answered yet, sent or not.
    std::size_t remaining;
    // Items of the calls sent and not answered yet.
    std::size_t itemsInFlight = 0;
};

struct Slot {
    Batch* batch;
    std::size_t index;
    std::size_t items;
};

int onReply(sd_bus_message* message, void* data, sd_bus_error*) {
    auto* slot = static_cast<Slot*>(data);
    DBusReply& reply = (*slot->batch->replies)[slot->index];
    --slot->batch->remaining;
    slot->batch->itemsInFlight -= slot->items;
    if (const sd_bus_error* error = sd_bus_message_get_error(message)) {
        bool closed = !sd_bus_is_open(sd_bus_message_get_bus(message));
        reply.status =
            closed ? SecretServiceErrors::notRunning() : SecretServiceErrors::fromCall(error);
        reply.objectMissing =
            sd_bus_error_has_names(error, SD_BUS_ERROR_UNKNOWN_OBJECT, SD_BUS_ERROR_UNKNOWN_METHOD);
        reply.locked = sd_bus_error_has_name(error, lockedError);
        return 0;
    }
    reply.value.reset(sd_bus_message_ref(message));
    return 0;
}

DBusReply checkSignature(DBusReply reply, const DBusCall& call) {
    if (!reply.status.ok() || !call.replySignature)
        return reply;
    if (!sd_bus_message_has_signature(reply.value.get(), call.replySignature)) {
        const char* actual = sd_bus_message_get_signature(reply.value.get(), 1);
        reply.status = KeychainStatus::failure(
            std::string("the keyring reported an error: its answer to ") + call.method +
            " has the type \"" + (actual ? actual : "") + "\", not \"" + call.replySignature +
            "\"; try again, or restart your keyring");
        reply.value.reset();
    }
    return reply;
}

enum class WaitEnd { done, timedOut, interrupted, failed };

// The end of the wait moves on with every answer: a keyring busy with thousands of calls (ours
// or other programs') keeps answering, however long the whole batch takes.
struct Silence {
    Clock::duration limit;
    // The calls unanswered when the last answer came.
    std::size_t remaining;
    Clock::time_point deadline;
};

// Runs the bus until `ready`, the interruption, or a silence as long as the limit. `error` holds
// the errno of a failed connection.
WaitEnd runUntil(sd_bus* bus, const Batch& batch, const std::function<bool()>& ready,
                 Silence& silence, int interruption, int& error) {
    for (;;) {
        for (;;) {
            int processed = sd_bus_process(bus, nullptr);
            if (batch.remaining < silence.remaining) {
                silence.remaining = batch.remaining;
                silence.deadline = Clock::now() + silence.limit;
            }
            if (ready())
                return WaitEnd::done;
            if (processed < 0) {
                error = -processed;
                return WaitEnd::failed;
            }
            if (processed == 0)
                break;
        }
        if (descriptorReadable(interruption))
            return WaitEnd::interrupted;
        auto now = Clock::now();
        if (now >= silence.deadline)
            return WaitEnd::timedOut;
        // Round up, so that the wait never ends just before the deadline.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(silence.deadline - now);
        std::uint64_t busDeadline = UINT64_MAX;
        if (sd_bus_get_timeout(bus, &busDeadline) >= 0 && busDeadline != UINT64_MAX) {
            timespec monotonic{};
            clock_gettime(CLOCK_MONOTONIC, &monotonic);
            std::uint64_t nowUsec = static_cast<std::uint64_t>(monotonic.tv_sec) * 1000000u +
                                    static_cast<std::uint64_t>(monotonic.tv_nsec) / 1000u;
            auto busLeft = std::chrono::milliseconds(
                busDeadline <= nowUsec ? 0 : (busDeadline - nowUsec + 999) / 1000);
            left = std::min(left, busLeft);
        }
        int events = sd_bus_get_events(bus);
        int fd = sd_bus_get_fd(bus);
        if (events < 0 || fd < 0) {
            error = events < 0 ? -events : -fd;
            return WaitEnd::failed;
        }
        pollfd fds[2] = {{fd, static_cast<short>(events), 0}, {interruption, POLLIN, 0}};
        int count = interruption >= 0 ? 2 : 1;
        int timeout = static_cast<int>(std::min<std::int64_t>(left.count(), INT_MAX));
        if (poll(fds, static_cast<nfds_t>(count), timeout) < 0 && errno != EINTR) {
            error = errno;
            return WaitEnd::failed;
        }
    }
}

} // namespace

bool descriptorReadable(int descriptor) {
    if (descriptor < 0)
        return false;
    pollfd fd{descriptor, POLLIN, 0};
    return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
}

SecretServiceConnection::SecretServiceConnection(BusPtr bus, DBusWait wait)
    : bus_(std::move(bus)), wait_(wait) {}

SecretServiceConnection::~SecretServiceConnection() = default;

bool SecretServiceConnection::isClosed() {
    std::lock_guard lock(mutex_);
    return sd_bus_is_open(bus_.get()) <= 0;
}

void SecretServiceConnection::setInterruption(int descriptor) {
    std::lock_guard lock(mutex_);
    wait_.interruption = descriptor;
}

bool SecretServiceConnection::interrupted() const {
    return descriptorReadable(wait_.interruption);
}

KeychainResult<std::unique_ptr<SecretServiceConnection>>
SecretServiceConnection::open(DBusWait wait) {
    std::string address = sessionBusAddress();
    if (address.empty())
        return {SecretServiceErrors::noSessionBus(
            "DBUS_SESSION_BUS_ADDRESS isn't set and there is no bus socket in XDG_RUNTIME_DIR")};
    sd_bus* raw = nullptr;
    if (int r = sd_bus_new(&raw); r < 0)
        return {SecretServiceErrors::noSessionBus(std::strerror(-r))};
    BusPtr bus(raw);
    // A private connection that sends no file descriptors. Connecting never blocks: the
    // handshake happens while the first calls wait, within their time limit.
    int r = sd_bus_set_address(bus.get(), address.c_str());
    if (r >= 0)
        r = sd_bus_set_bus_client(bus.get(), 1);
    if (r >= 0)
        r = sd_bus_negotiate_fds(bus.get(), 0);
    if (r >= 0)
        r = sd_bus_start(bus.get());
    if (r < 0)
        return {SecretServiceErrors::noSessionBus(std::strerror(-r))};
    std::unique_ptr<SecretServiceConnection> connection(
        new SecretServiceConnection(std::move(bus), wait));

    // gnome-keyring admits a new connection as its client only a moment after its first message
    // arrives, and a session asked for before that ends the daemon, for every program at once.
    // Until then the default alias reads as "/": ask again until it names the collection, and
    // only then open the session.
    std::string collection;
    for (int attempt = 0;; ++attempt) {
        auto alias = connection->call(
            {secretServicePath, serviceInterface, "ReadAlias",
             [](sd_bus_message* m) { return sd_bus_message_append(m, "s", "default"); }, "o"});
        if (!alias.status.ok())
            return {alias.status};
        const char* path = nullptr;
        if (sd_bus_message_read(alias.value.get(), "o", &path) < 0)
            return {SecretServiceErrors::unexpectedReply("the question for its default keyring")};
        collection = path;
        if (collection != "/" || attempt + 1 == aliasAttempts)
            break;
        std::this_thread::sleep_for(aliasRetryPause);
    }
    if (collection == "/")
        return {SecretServiceErrors::noDefaultCollection()};

    connection->collection_ = collection;
    return {KeychainStatus::success(), std::move(connection)};
}

bool SecretServiceConnection::hasSession() {
    std::lock_guard lock(mutex_);
    return !session_.empty();
}

DBusCall SecretServiceConnection::openSessionCall() const {
    return {secretServicePath, serviceInterface, "OpenSession",
            [](sd_bus_message* m) { return sd_bus_message_append(m, "sv", "plain", "s", ""); },
            "vo"};
}

KeychainStatus SecretServiceConnection::takeSession(const DBusReply& reply) {
    if (!reply.status.ok())
        return reply.status;
    const char* session = nullptr;
    if (sd_bus_message_skip(reply.value.get(), "v") < 0 ||
        sd_bus_message_read(reply.value.get(), "o", &session) < 0)
        return SecretServiceErrors::unexpectedReply("the request for a session");
    std::lock_guard lock(mutex_);
    // Two threads may have asked at once: the first session stays, the other is left unused.
    if (session_.empty())
        session_ = session;
    return KeychainStatus::success();
}

KeychainStatus SecretServiceConnection::ensureSession() {
    if (hasSession())
        return KeychainStatus::success();
    return takeSession(call(openSessionCall()));
}

DBusReply SecretServiceConnection::call(DBusCall call) {
    std::vector<DBusCall> calls;
    calls.push_back(std::move(call));
    return std::move(callAll(std::move(calls)).front());
}

std::vector<DBusReply> SecretServiceConnection::callAll(std::vector<DBusCall> calls) {
    std::lock_guard lock(mutex_);
    std::vector<DBusReply> replies(calls.size());
    if (calls.empty())
        return replies;
    // Each call may wait as long as the whole batch; the batch ends at a silence of one call's
    // limit.
    auto limitUsec = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(wait_.callTimeout).count());
    std::uint64_t callLimitUsec = limitUsec * calls.size();

    Batch batch{&replies, calls.size()};
    std::vector<Slot> slots(calls.size());
    std::vector<SlotPtr> pending(calls.size());
    auto send = [&](std::size_t i) {
        auto& call = calls[i];
        slots[i] = {&batch, i, call.items};
        sd_bus_message* raw = nullptr;
        int r = sd_bus_message_new_method_call(bus_.get(), &raw, secretServiceName,
                                               call.path.c_str(), call.interface, call.method);
        MessagePtr message(raw);
        // Never start a keyring by D-Bus activation: a daemon started that way is locked, and
        // unlocking it would need a prompt.
        if (r >= 0)
            r = sd_bus_message_set_auto_start(message.get(), 0);
        if (r >= 0 && call.arguments)
            r = call.arguments(message.get());
        sd_bus_slot* slot = nullptr;
        if (r >= 0)
            r = sd_bus_call_async(bus_.get(), &slot, message.get(), onReply, &slots[i],
                                  callLimitUsec);
        if (r < 0) {
            replies[i].status = SecretServiceErrors::fromErrno(-r);
            --batch.remaining;
            return;
        }
        pending[i].reset(slot);
        batch.itemsInFlight += call.items;
    };
    std::size_t next = 0;
    // One call always goes, however many items it covers.
    auto nextFits = [&] {
        return next < calls.size() &&
               (batch.itemsInFlight == 0 ||
                batch.itemsInFlight + calls[next].items <= wait_.itemsInFlight);
    };

    Silence silence{wait_.callTimeout, batch.remaining, Clock::now() + wait_.callTimeout};
    int error = 0;
    auto end = WaitEnd::done;
    for (;;) {
        while (nextFits())
            send(next++);
        if (batch.remaining == 0)
            break;
        end = runUntil(
            bus_.get(), batch, [&] { return batch.remaining == 0 || nextFits(); }, silence,
            wait_.interruption, error);
        if (end != WaitEnd::done)
            break;
    }
    if (end != WaitEnd::done) {
        KeychainStatus status = end == WaitEnd::timedOut ? SecretServiceErrors::timedOut()
                                : end == WaitEnd::interrupted
                                    ? SecretServiceErrors::interrupted()
                                    : SecretServiceErrors::fromErrno(error);
        for (auto& reply : replies)
            if (reply.status.ok() && !reply.value)
                reply.status = status;
    }
    // Answers still on their way are dropped with their slots.
    pending.clear();
    for (std::size_t i = 0; i < calls.size(); ++i)
        replies[i] = checkSignature(std::move(replies[i]), calls[i]);
    return replies;
}

} // namespace orrindel

namespace orrindel {

namespace {

// What the prompt's "Completed" signal said, and whether the call that showed it failed.
struct PromptState {
    std::vector<DBusReply>* replies;
    bool completed = false;
    bool dismissed = false;
};

int onCompleted(sd_bus_message* message, void* data, sd_bus_error*) {
    auto* state = static_cast<PromptState*>(data);
    int dismissed = 0;
    // Only the first member matters; the result ("v") is not needed.
    if (sd_bus_message_read(message, "b", &dismissed) < 0)
        return 0;
    state->completed = true;
    state->dismissed = dismissed != 0;
    return 0;
}

} // namespace

KeychainStatus SecretServiceConnection::completePrompt(const std::string& prompt,
                                                       const KeychainPrompts& prompts) {
    if (prompt.empty() || prompt == "/")
        return KeychainStatus::success();
    KeychainStatus failure = KeychainStatus::success();
    PromptEnd end = PromptEnd::failed;
    if (prompts.allowed)
        end = showPrompt(prompt, prompts.windowId ? prompts.windowId() : std::string(),
                         prompts.deadline, failure);
    switch (end) {
    case PromptEnd::completed:
        return KeychainStatus::success();
    case PromptEnd::dismissed:
        return SecretServiceErrors::confirmationDeclined();
    case PromptEnd::unanswered:
    case PromptEnd::failed:
        break;
    }
    // A prompt left open would wait for an answer nobody gives.
    call({prompt, promptInterface, "Dismiss", {}, ""});
    if (!prompts.allowed)
        return SecretServiceErrors::confirmationNeeded();
    return end == PromptEnd::unanswered ? SecretServiceErrors::confirmationUnanswered() : failure;
}

SecretServiceConnection::PromptEnd
SecretServiceConnection::showPrompt(const std::string& prompt, const std::string& windowId,
                                    std::chrono::milliseconds deadline, KeychainStatus& failure) {
    std::lock_guard lock(mutex_);
    std::vector<DBusReply> replies(1);
    PromptState state{&replies};
    Batch batch{&replies, 1};
    Slot slot{&batch, 0, 1};
    // The signal may come before the answer to Prompt: listen first. The bus handles the match
    // before the call, which is sent after it on the same connection.
    sd_bus_slot* rawMatch = nullptr;
    int r = sd_bus_match_signal_async(bus_.get(), &rawMatch, nullptr, prompt.c_str(),
                                      promptInterface, "Completed", onCompleted, nullptr, &state);
    SlotPtr match(rawMatch);
    sd_bus_message* raw = nullptr;
    if (r >= 0)
        r = sd_bus_message_new_method_call(bus_.get(), &raw, secretServiceName, prompt.c_str(),
                                           promptInterface, "Prompt");
    MessagePtr message(raw);
    if (r >= 0)
        r = sd_bus_message_set_auto_start(message.get(), 0);
    if (r >= 0)
        r = sd_bus_message_append(message.get(), "s", windowId.c_str());
    sd_bus_slot* rawCall = nullptr;
    auto limitUsec = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(deadline).count());
    if (r >= 0)
        r = sd_bus_call_async(bus_.get(), &rawCall, message.get(), onReply, &slot, limitUsec);
    SlotPtr pending(rawCall);
    if (r < 0) {
        failure = SecretServiceErrors::fromErrno(-r);
        return PromptEnd::failed;
    }

    Silence silence{deadline, batch.remaining, Clock::now() + deadline};
    int error = 0;
    auto end = runUntil(
        bus_.get(), batch,
        [&] { return state.completed || (batch.remaining == 0 && !replies[0].status.ok()); },
        silence, wait_.interruption, error);
    if (state.completed)
        return state.dismissed ? PromptEnd::dismissed : PromptEnd::completed;
    switch (end) {
    case WaitEnd::timedOut:
        return PromptEnd::unanswered;
    case WaitEnd::interrupted:
        failure = SecretServiceErrors::interrupted();
        return PromptEnd::failed;
    case WaitEnd::failed:
        failure = SecretServiceErrors::fromErrno(error);
        return PromptEnd::failed;
    case WaitEnd::done:
        break;
    }
    failure = replies[0].status;
    return PromptEnd::failed;
}

} // namespace orrindel
