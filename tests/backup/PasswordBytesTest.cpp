#include "core/backup/PasswordBytes.h"
#include "core/store/StringOrder.h"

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
