#include "core/platform/SecretServiceConnection.h"
#include "tests/support/QueueingKeyring.h"
#include "tests/support/SilentBus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/eventfd.h>

using namespace orrindel;
using namespace orrindel::test;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace {

// A bus that never answers the handshake: opening the connection ends at the time limit
// with a failure instead of waiting for ever.
TEST(SecretServiceWait, ABusThatNeverAnswersEndsAtTheTimeLimit) {
    SilentBus bus;
    ASSERT_TRUE(bus.ok());
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", bus.address());
    auto opened = SecretServiceConnection::open({.callTimeout = 300ms});
    ASSERT_FALSE(opened.status.ok());
    EXPECT_THAT(opened.status.text, HasSubstr("didn't answer in time"));
}

// A readable interruption descriptor ends the wait at once, however long the limit.
TEST(SecretServiceWait, AnInterruptionEndsTheWaitForTheBus) {
    SilentBus bus;
    ASSERT_TRUE(bus.ok());
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", bus.address());
    int interruption = eventfd(1, EFD_CLOEXEC);
    ASSERT_GE(interruption, 0);
    auto opened = SecretServiceConnection::open(
        {.callTimeout = std::chrono::hours(1), .interruption = interruption});
    close(interruption);
    ASSERT_FALSE(opened.status.ok());
    EXPECT_THAT(opened.status.text, HasSubstr("interrupted"));
}

TEST(SecretServiceWait, NoBusAtAllIsReportedAsSuch) {
    SilentBus bus;
    ASSERT_TRUE(bus.ok());
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    auto opened = SecretServiceConnection::open({.callTimeout = 300ms});
    ASSERT_FALSE(opened.status.ok());
    EXPECT_THAT(opened.status.text, HasSubstr("no D-Bus session bus"));
}

} // namespace

namespace {

std::vector<DBusCall> propertyReads(std::size_t count, std::size_t items) {
    std::vector<DBusCall> calls;
    for (std::size_t i = 0; i < count; ++i)
        calls.push_back({"/org/freedesktop/secrets/collection/login/" + std::to_string(i + 1),
                         propertiesInterface, "Get",
                         [](sd_bus_message* m) {
                             return sd_bus_message_append(m, "ss", itemInterface, "Attributes");
                         },
                         "v", items});
    return calls;
}

// A keyring answers its clients' calls in the order they came, so a client that sent hundreds
// at once would keep every other client waiting for all of them. A batch leaves only as many
// items with the keyring as the connection allows, and still gets every answer, in order.
TEST(SecretServiceWait, ABatchLeavesOnlyAFewItemsWithTheKeyringAtOnce) {
    QueueingKeyring keyring;
    ASSERT_TRUE(keyring.ok());
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", keyring.address());
    auto opened = SecretServiceConnection::open({.callTimeout = 60s, .itemsInFlight = 8});
    ASSERT_TRUE(opened.status.ok()) << opened.status.text;

    auto replies = opened.value->callAll(propertyReads(300, 1));
    ASSERT_EQ(replies.size(), 300u);
    for (const auto& reply : replies)
        ASSERT_TRUE(reply.status.ok()) << reply.status.text;
    EXPECT_EQ(keyring.answered(), 300u);
    EXPECT_LE(keyring.mostHeld(), 8u);

    // A call about more items than the connection allows still goes, alone.
    replies = opened.value->callAll(propertyReads(5, 20));
    for (const auto& reply : replies)
        ASSERT_TRUE(reply.status.ok()) << reply.status.text;
    EXPECT_LE(keyring.mostHeld(), 8u);
}

} // namespace
