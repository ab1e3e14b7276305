/*
 * Checks how the facts known about a stored key become one of four states and a notice that the
 * key changed, and how a fingerprint is written as text. A table feeds each set of facts to both
 * functions, so state and notice are judged on the same input.
 */
#include "app/model/BackupKeyState.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

const Bytes key(32, 0xab);

TEST(BackupKeyState, States) {
    std::string hex = fingerprintHex(key);
    struct Case {
        KeyFacts facts;
        BackupKeyState state;
        bool notice;
    };
    // The flags outrank the rest: with the first false even a matching key is unreadable, and with
    // the second false a leftover text still gives absent. The notice needs a text that differs; a
    // missing one gives unconfirmed without it.
    const Case cases[] = {
        {{false, true, key, hex}, BackupKeyState::unreadable, false},
        {{true, false, std::nullopt, std::nullopt}, BackupKeyState::absent, false},
        {{true, false, std::nullopt, hex}, BackupKeyState::absent, false},
        {{true, true, std::nullopt, hex}, BackupKeyState::unreadable, false},
        {{true, true, key, std::nullopt}, BackupKeyState::unconfirmed, false},
        {{true, true, key, hex}, BackupKeyState::confirmed, false},
        {{true, true, key, fingerprintHex(Bytes(32, 0x01))}, BackupKeyState::unconfirmed, true},
        // Upper case is another text.
        {{true, true, key, std::string(64, 'A')}, BackupKeyState::unconfirmed, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyStateOf(c.facts), c.state);
        EXPECT_EQ(keyChangedNoticeOf(c.facts).has_value(), c.notice);
    }
}

TEST(BackupKeyState, FingerprintTexts) {
    Bytes fingerprint = {0x0a, 0xbc, 0xde, 0xf1, 0x23};
    EXPECT_EQ(fingerprintHex(fingerprint), "0abcdef123");
    // Shows the first four bytes in upper case, two to a group; the fifth, 0x23, is dropped.
    EXPECT_EQ(fingerprintText(fingerprint), "0ABC DEF1");
    EXPECT_EQ(fingerprintText(Bytes{0x01, 0x02}), "0102");
    EXPECT_EQ(fingerprintText(Bytes{}), "");
    std::string expected;
    for (int i = 0; i < 32; ++i)
        expected += "ab";
    EXPECT_EQ(fingerprintHex(key), expected);
}

} // namespace
} // namespace orrindel
