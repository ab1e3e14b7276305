#include "core/platform/SecretServiceConnection.h"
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
