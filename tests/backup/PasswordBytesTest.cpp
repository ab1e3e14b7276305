#include "core/backup/PasswordBytes.h"
#include "core/store/StringOrder.h"
#include "core/store/Unicode.h"

#include <gtest/gtest.h>

#include <string>

using namespace orrindel;

// The password's bytes are its NFC form, made in buffers that are wiped afterwards; they must
// equal what the general NFC helper gives, also where NFC grows the text.
TEST(PasswordBytes, NfcFormOfEveryKindOfPassword) {
    const std::string passwords[] = {
        "",
        "plain ascii 123",
        "caf\u00e9",
        "cafe\u0301",
        "re\u0301sume\u0301 \u1100\u1161\u11a8",     // decomposed accents and Hangul jamo
        "\u0958\u0958",                              // composition exclusions: NFC decomposes
        "\U0001D160\U0001D160\U0001D160",            // three code points each in NFC
        "\u0344\u0344\u0344 x",                      // NFC maps one to two
        std::string(40, 'a') + "e\u0301" + "\u0958", // longer than any small-string buffer
        "not utf-8 \xff\xfe",
        std::string("nul\0inside", 10),
    };
    for (const std::string& password : passwords) {
        const SecureBytes bytes = passwordBytes(password);
        const std::string expected = nfc(password);
        EXPECT_EQ(std::string(bytes.span().begin(), bytes.span().end()), expected) << password;
    }
}

// Comparing and counting go through the same wiped buffers; their answers must be those of the
// general helpers on the normalised text.
TEST(PasswordBytes, ComparingAndCountingAgreeWithTheGeneralHelpers) {
    const std::string passwords[] = {
        "",
        "correct horse battery",
        "caf\u00e9 caf\u00e9 caf\u00e9",
        "cafe\u0301 cafe\u0301 cafe\u0301",
        "\U0001F1E9\U0001F1EA\U0001F468\u200D\U0001F469\u200D\U0001F467 flags and family",
        "\u0958\u0958",
        "not utf-8 \xff\xfe",
    };
    for (const std::string& a : passwords) {
        EXPECT_EQ(passwordLength(a), unicode::graphemeCount(nfc(a))) << a;
        for (const std::string& b : passwords)
            EXPECT_EQ(samePassword(a, b), namesEqual(a, b)) << a << " / " << b;
    }
    EXPECT_TRUE(samePassword("cafe\u0301", "caf\u00e9"));
    EXPECT_EQ(passwordLength("cafe\u0301"), 4u);
    EXPECT_EQ(passwordLength("\U0001F1E9\U0001F1EA"), 1u);
}
