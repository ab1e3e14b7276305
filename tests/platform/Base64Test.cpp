#include "core/platform/Base64.h"

#include <gtest/gtest.h>

namespace orrindel::base64 {
namespace {

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The test vectors of RFC 4648, section 10.
constexpr std::pair<std::string_view, std::string_view> rfcVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64, ThePublishedVectorsEncodeDecodeAndDecodeWithoutPadding) {
    for (const auto& [plain, encoded] : rfcVectors) {
        EXPECT_EQ(encode(bytesOf(plain)), encoded);
        EXPECT_EQ(encode(plain), encoded);
        EXPECT_EQ(decode(encoded), bytesOf(plain)) << encoded;
        EXPECT_EQ(decode(encoded, UnusedBits::ignored), bytesOf(plain)) << encoded;
        EXPECT_EQ(decodeLoosely(encoded), bytesOf(plain)) << encoded;
        std::string unpadded(encoded.substr(0, encoded.find('=')));
        std::string out = "kept:";
        EXPECT_TRUE(decodeUnpadded(unpadded, out)) << unpadded;
        EXPECT_EQ(out, "kept:" + std::string(plain));
    }
}

TEST(Base64, TheUrlAlphabetDiffersOnlyInItsLastTwoDigits) {
    const Bytes bytes = {0xfb, 0xff, 0xbf, 0x00};
    EXPECT_EQ(encode(bytes), "+/+/AA==");
    EXPECT_EQ(encode(bytes, Alphabet::url), "-_-_AA==");
    EXPECT_EQ(decode("+/+/AA=="), bytes);
    EXPECT_EQ(decode("-_-_AA=="), std::nullopt);
}

TEST(Base64, StrictDecodingAcceptsOnlyExactPaddedText) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> strict;        // unused bits must be zero
        std::optional<std::string_view> unusedIgnored; // unused bits not checked
    } cases[] = {
        {"Zg=", std::nullopt, std::nullopt},      // not a multiple of four
        {"Zg", std::nullopt, std::nullopt},       // padding left out
        {"Zg=a", std::nullopt, std::nullopt},     // a digit after padding
        {"Z===", std::nullopt, std::nullopt},     // three padding characters
        {"Zg==Zg==", std::nullopt, std::nullopt}, // padding before the end
        {"Zm9v\n", std::nullopt, std::nullopt},   // a line break
        {"Zm 9", std::nullopt, std::nullopt},     // a space
        {"Zh==", std::nullopt, "f"},              // unused bits set, one byte
        {"Zm9=", std::nullopt, "fo"},             // unused bits set, two bytes
        {"Zm8=", "fo", "fo"},
    };
    for (const auto& c : cases) {
        auto expected = [](std::optional<std::string_view> text) -> std::optional<Bytes> {
            if (!text)
                return std::nullopt;
            return bytesOf(*text);
        };
        EXPECT_EQ(decode(c.text), expected(c.strict)) << c.text;
        EXPECT_EQ(decode(c.text, UnusedBits::ignored), expected(c.unusedIgnored)) << c.text;
    }
}

TEST(Base64, UnpaddedDecodingIgnoresALoneLastDigitAndRefusesOtherCharacters) {
    struct Case {
        std::string_view text;
        bool accepted;
        std::string_view bytes;
    } cases[] = {
        {"Zh", true, "f"},      // unused bits are not checked
        {"Zm9vY", true, "foo"}, // a lone last digit gives nothing
        {"Zg==", false, "f"},   // padding is not a digit
        {"Zm9v-", false, "foo"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(decodeUnpadded(c.text, out), c.accepted) << c.text;
        EXPECT_EQ(out, c.bytes) << c.text;
    }
}

TEST(Base64, LooseDecodingSkipsForeignCharactersAndAnUnfinishedGroup) {
    EXPECT_EQ(decodeLoosely("Zm9v\nYmFy"), bytesOf("foobar"));
    EXPECT_EQ(decodeLoosely(" Zm8=\n"), bytesOf("fo"));
    EXPECT_EQ(decodeLoosely("Zm9vYg"), bytesOf("foo"));
}

} // namespace
} // namespace orrindel::base64
