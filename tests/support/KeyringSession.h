#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace orrindel::testing {

// Whether this test runs inside the private session that scripts/with-keyring.sh starts (as
// `make test` runs every test), where a keyring is always there to test against.
inline bool insideKeyringSession() {
    const char* session = std::getenv("ORRINDEL_IN_TEST_SESSION");
    return session && std::string_view(session) == "1";
}

// For a test that found no keyring to run against: a failure inside the test session, a skip
// elsewhere. The caller returns afterwards.
#define ORRINDEL_KEYRING_MISSING(why)                                                              \
    do {                                                                                           \
        if (::orrindel::testing::insideKeyringSession())                                           \
            GTEST_FAIL() << "the keyring of the test session failed: " << (why);                   \
        GTEST_SKIP() << "no keyring session: " << (why);                                           \
    } while (false)

} // namespace orrindel::testing
