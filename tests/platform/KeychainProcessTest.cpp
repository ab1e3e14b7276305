/*
 * Checks the keychain store across process borders and with a keyring service that is absent,
 * stopped, crowded or locked. The parent tests start this same executable again, filtered to the
 * helper test, with a mode in an environment variable. The helper works on a store and prints
 * tagged lines such as "LIST:none", which the parent looks for in the child's output. Modes that
 * stop or lock a keyring run in a D-Bus session and folder tree of their own, so the surrounding
 * session's keyring keeps running. In a normal run the variable is unset and the helper skips
 * itself.
 */
#include "tests/platform/ChildProcess.h"
#include "tests/platform/TestKeychain.h"

#include "core/store/StoreError.h"

#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace orrindel {
namespace {

using ::testing::HasSubstr;
using testing::runChild;
using testing::selfExecutable;

// The helper modes below run in a child process of this executable, chosen by this variable.
constexpr const char* helperVariable = "ORRINDEL_KEYCHAIN_HELPER";

// Writes two lower-case digits per byte, so a zero byte stays visible where printing the value as
// text would end at it. The bytes 's', '3', 0, 'c', 'r' give "7333006372".
std::string hex(const Bytes& bytes) {
    std::string text;
    // Two digits and the terminating NUL that snprintf writes.
    char digits[3];
    for (auto b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        text += digits;
    }
    return text;
}

// Prints one line for the parent to search: "tag:none" when the action succeeds, else
// "tag:kind:message". An exception of another type isn't caught here and fails the helper test
// instead.
void printError(const char* tag, const std::function<void()>& action) {
    try {
        action();
        std::printf("%s:none\n", tag);
    } catch (const StoreError& error) {
        std::printf("%s:%s:%s\n", tag,
                    error.kind() == StoreError::Case::unavailable ? "unavailable" : "other",
                    error.message().c_str());
    }
}

// Calls the message bus or the keyring of this process's session directly.
GVariant* busCall(const char* name, const char* path, const char* interface, const char* method,
                  GVariant* arguments, const char* replyType) {
    // The session bus connection is shared within the process, so the unref below gives back just
    // the reference taken here.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // The call consumes the floating arguments. A failed call, a reply of another type or a wait
    // of over 5 seconds gives null, as the error itself isn't asked for. The caller must unref a
    // reply that isn't null.
    GVariant* reply = g_dbus_connection_call_sync(bus, name, path, interface, method, arguments,
                                                  G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE,
                                                  5000, nullptr, nullptr);
    g_object_unref(bus);
    return reply;
}

bool keyringRuns() {
    // Asks the bus itself, not the keyring, so that the question doesn't start a service that is
    // gone.
    GVariant* reply =
        busCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"), "(b)");
    // GVariant writes a gboolean, which is as wide as an int, so a C++ bool would be too small
    // here. It stays FALSE when the call fails.
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    return owned;
}

// Ends the keyring daemon of this child's private session and waits until it is gone.
void stopKeyring() {
    GVariant* reply = busCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                              g_variant_new("(s)", "org.freedesktop.secrets"), "(u)");
    // With no owner of the name the bus answers with an error, so there is no daemon to stop.
    if (!reply)
        return;
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    // The signal only asks the daemon to end. Waiting up to 100 times 50 ms, about 5 seconds,
    // keeps the caller's next store call from still reaching it.
    for (int i = 0; i < 100 && keyringRuns(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void lockDefaultKeyring() {
    GVariant* alias = busCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                              "org.freedesktop.Secret.Service", "ReadAlias",
                              g_variant_new("(s)", "default"), "(o)");
    const gchar* collection = nullptr;
    // "&o" borrows the path from the reply instead of copying it, so alias must stay referenced
    // until the Lock call has been made.
    g_variant_get(alias, "(&o)", &collection);
    const gchar* paths[] = {collection};
    GVariant* reply = busCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                              "org.freedesktop.Secret.Service", "Lock",
                              g_variant_new("(@ao)", g_variant_new_objv(paths, 1)), "(aoo)");
    if (reply)
        g_variant_unref(reply);
    g_variant_unref(alias);
}

// The child's side of the tests below. It asserts almost nothing itself: what it prints is judged
// by the parent, which knows what the mode should give.
TEST(KeychainHelper, Run) {
    const char* mode = std::getenv(helperVariable);
    if (!mode)
        GTEST_SKIP() << "runs only as the child of another test";
    std::string m = mode;
    if (m == "read") {
        // The parent passes its access group, so both processes look at the same items. Read mode
        // needs that variable to be set.
        KeychainScope scope{false, std::getenv("ORRINDEL_TEST_GROUP")};
        KeychainStore store(testing::keychainFor(scope), "orrindel-test.", false);
        auto secret = store.secret("web", "API_KEY");
        std::printf("VALUE:%s\n", secret ? hex(secret->value).c_str() : "missing");
    } else if (m == "missing") {
        testing::TestKeychainStore store;
        printError("LIST", [&] { store.listProjects(); });
    } else if (m == "stop") {
        testing::TestKeychainStore store;
        // Uses the store once while the daemon runs, so the errors printed afterwards come from
        // losing a keyring that had worked.
        store.createProject("app");
        stopKeyring();
        printError("LIST", [&] { store.listProjects(); });
        printError("SAVE", [&] { store.saveSecret({"shared", "A", toBytes("a"), {}}); });
    } else if (m == "crowd") {
        // Many new connections at once, as from many programs starting together.
        for (int round = 0; round < 25 && keyringRuns(); ++round) {
            // Up to 25 rounds of 16 threads make 400 calls, each on a keychain with a scope of its
            // own. The loop ends early once the keyring is gone.
            std::vector<std::thread> threads;
            for (int i = 0; i < 16; ++i)
                threads.emplace_back(
                    [] { testing::keychainFor(testing::uniqueScope())->exists({}); });
            for (auto& t : threads)
                t.join();
        }
        // Must be printed before stopKeyring, after which the answer would be "gone" in any case.
        std::printf("KEYRING:%s\n", keyringRuns() ? "running" : "gone");
        stopKeyring();
    } else if (m == "lock") {
        testing::TestKeychainStore store;
        // The project has to be created while the keyring is still unlocked.
        store.createProject("app");
        lockDefaultKeyring();
        printError("LIST", [&] { store.listProjects(); });
        printError("SAVE", [&] { store.saveSecret({"shared", "A", toBytes("a"), {}}); });
        stopKeyring();
    }
    // Sends the lines out now, so that they don't depend on how the process ends after the test.
    std::fflush(stdout);
}

// A private folder tree for a keyring daemon of its own, so that it shares no file with the
// keyring of the test session.
class PrivateHome {
  public:
    PrivateHome() {
        // mkdtemp replaces the six X characters in place, so it needs this writable string and not
        // a constant.
        std::string base = (std::filesystem::temp_directory_path() / "orrindel-home.XXXXXX");
        root_ = ::mkdtemp(base.data());
        for (const char* sub : {"home", "data", "config", "cache", "runtime"})
            std::filesystem::create_directory(root_ / sub);
        // A runtime folder must be open to its owner alone, whatever the umask gave it on
        // creation.
        std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
    }
    ~PrivateHome() {
        // The overload with an error code doesn't throw when a file can't be removed, which
        // matters in a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::vector<std::string> environment(const std::string& mode) const {
        return {"HOME=" + (root_ / "home").string(),
                "XDG_DATA_HOME=" + (root_ / "data").string(),
                "XDG_CONFIG_HOME=" + (root_ / "config").string(),
                "XDG_CACHE_HOME=" + (root_ / "cache").string(),
                "XDG_RUNTIME_DIR=" + (root_ / "runtime").string(),
                std::string(helperVariable) + "=" + mode};
    }

  private:
    // Root of the tree, made in the constructor and removed with everything in it by the
    // destructor.
    std::filesystem::path root_;
};

// Runs a helper mode in a new D-Bus session; with a keyring daemon there when asked.
testing::ChildResult runInOwnSession(const std::string& mode, bool withKeyring) {
    // Lives until runChild has returned, so the folders outlast the processes that use them.
    PrivateHome home;
    // The daemon reads its password from standard input, and eval takes over the variables it
    // prints. The loop then asks up to 50 times, 0.1 seconds apart, whether the secrets name has
    // an owner, because the daemon may still be starting. If it never appears, the helper runs
    // anyway and its output shows the failure.
    std::string script =
        withKeyring
            ? "eval \"$(printf pw | gnome-keyring-daemon --unlock --components=secrets "
              "2>/dev/null)\"\n"
              "for i in $(seq 50); do\n"
              "  dbus-send --session --print-reply --dest=org.freedesktop.DBus "
              "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "
              "string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break\n"
              "  sleep 0.1\n"
              "done\n"
              "exec \"$0\" --gtest_filter=KeychainHelper.Run\n"
            : "exec \"$0\" --gtest_filter=KeychainHelper.Run\n";
    // The argument after an "sh -c" script becomes its $0, which is how the script knows this
    // executable's path without quoting it into the text.
    return runChild({"dbus-run-session", "--", "sh", "-c", script, selfExecutable()},
                    home.environment(mode), 30000);
}

TEST(KeychainProcesses, AnotherProcessReadsTheSameBytes) {
    testing::TestKeychainStore store;
    store.createProject("web");
    // The zero byte in the middle would cut the value short wherever it was handled as a C string.
    store.saveSecret({"web", "API_KEY", Bytes{'s', '3', 0, 'c', 'r'}, {}});
    auto child = runChild(
        {selfExecutable(), "--gtest_filter=KeychainHelper.Run"},
        {std::string(helperVariable) + "=read", "ORRINDEL_TEST_GROUP=" + store.scope().accessGroup},
        15000);
    EXPECT_FALSE(child.timedOut);
    EXPECT_THAT(child.output, HasSubstr("VALUE:7333006372\n"));
}

TEST(KeychainProcesses, WithoutAKeyringServiceTheStoreIsUnavailable) {
    auto child = runInOwnSession("missing", false);
    EXPECT_FALSE(child.timedOut);
    // The expected text stops in the middle of the message, so the wording after it is free to
    // change.
    EXPECT_THAT(child.output, HasSubstr("LIST:unavailable:The keyring isn't available (no keyring "
                                        "service is running; start your keyring"));
}

TEST(KeychainProcesses, AStoppedKeyringDaemonMakesTheStoreUnavailable) {
    auto child = runInOwnSession("stop", true);
    EXPECT_FALSE(child.timedOut);
    EXPECT_THAT(child.output, HasSubstr("LIST:unavailable:The keyring isn't available (no keyring "
                                        "service is running; start your keyring"))
        << child.output;
    // Checks the kind alone: the write after the failed listing must be refused too, and not
    // reported as "none".
    EXPECT_THAT(child.output, HasSubstr("SAVE:unavailable:"));
}

TEST(KeychainProcesses, ManyNewConnectionsAtOnceLeaveTheKeyringRunning) {
    auto child = runInOwnSession("crowd", true);
    EXPECT_FALSE(child.timedOut);
    EXPECT_THAT(child.output, HasSubstr("KEYRING:running")) << child.output;
}

TEST(KeychainProcesses, ALockedKeyringIsUnavailableWithoutAPrompt) {
    auto child = runInOwnSession("lock", true);
    // Nobody can answer a prompt in this session, so a call that waited for one would show up here
    // as a timeout.
    EXPECT_FALSE(child.timedOut);
    EXPECT_THAT(child.output,
                HasSubstr("LIST:unavailable:The keyring isn't available (the default keyring is "
                          "locked; unlock it"))
        << child.output;
    EXPECT_THAT(child.output, HasSubstr("SAVE:unavailable:The keyring isn't available (the "
                                        "default keyring is locked"));
}

} // namespace
} // namespace orrindel
