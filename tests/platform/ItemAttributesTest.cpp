// The item layout's text checks and base64 must answer exactly as GLib's do: items written by
// earlier versions and other programs were stored and read with those.
#include "core/platform/ItemAttributes.h"
#include "core/platform/Base64.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace orrindel {
namespace {

using namespace std::string_literals;

// The variant that takes a length refuses zero bytes inside the text, so "a\0b" must not be
// storable. Empty text counts as valid without asking GLib.
bool glibValidates(const std::string& text) {
    return text.empty() || g_utf8_validate_len(text.data(), text.size(), nullptr);
}

// GLib reads up to the first zero byte, so the texts given here must not contain one. The buffer
// belongs to the caller and is copied before it is freed.
std::vector<std::uint8_t> glibDecodes(const std::string& text) {
    gsize length = 0;
    guchar* decoded = g_base64_decode(text.c_str(), &length);
    std::vector<std::uint8_t> bytes(decoded, decoded + length);
    g_free(decoded);
    return bytes;
}

std::string glibEncodes(const std::vector<std::uint8_t>& bytes) {
    gchar* encoded = g_base64_encode(bytes.data(), bytes.size());
    std::string text = encoded;
    g_free(encoded);
    return text;
}

// Random strings over the bytes that decide the answers, so that edge cases come up often.
std::vector<std::string> randomTexts(std::string_view alphabet, std::size_t count) {
    // The seed is fixed and the standard defines this generator's numbers, so a failing text comes
    // up again on the next run.
    std::mt19937 random(20261214);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) {
        // Lengths run from 0 to 11, so empty texts and cut-off sequences are among them.
        std::string text(random() % 12, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    return texts;
}

TEST(ItemAttributesText, StorableExactlyWhenGLibValidates) {
    // Valid characters of one to four bytes come first, then zero bytes, malformed forms,
    // noncharacters and sequences cut short. No answers are written down, as GLib gives them.
    std::vector<std::string> cases = {"",
                                      "plain",
                                      "caf\xC3\xA9",
                                      "\xE2\x82\xAC",
                                      "\xF0\x9F\x94\x91",
                                      "a\0b"s,
                                      "\0"s,
                                      "\xC0\x80",         // overlong NUL
                                      "\xE0\x80\xAF",     // overlong
                                      "\xED\xA0\x80",     // surrogate
                                      "\xF4\x90\x80\x80", // above U+10FFFF
                                      "\xEF\xBF\xBE",     // U+FFFE
                                      "\xEF\xB7\x90",     // U+FDD0
                                      "\xC3",
                                      "\xE2\x82",
                                      "\x80",
                                      "\xFF",
                                      "ok\xF0\x9F\x94"};
    // The s suffix keeps the leading zero byte, at which a plain literal would end. 80 and BF
    // bound the continuation bytes, C2 and DF the leads of two-byte characters; E0, ED, F0 and F4
    // restrict the byte that follows them, and F5 and FF never occur in UTF-8.
    std::string bytes = "\x00\x41\x7F\x80\xBF\xC2\xC3\xDF\xE0\xE1\xED\xEF\xF0\xF4\xF5\xFF"s;
    for (auto& text : randomTexts(bytes, 20000))
        cases.push_back(text);
    for (const auto& text : cases)
        EXPECT_EQ(ItemAttributes::isStorableText(text), glibValidates(text))
            << testing::PrintToString(text);
}

TEST(ItemAttributesText, Base64AsGLibWritesAndReadsIt) {
    // Covers missing, surplus and misplaced padding, characters outside the alphabet, and groups
    // left unfinished.
    std::vector<std::string> cases = {"",         "QQ==",    "QUI=",  "QUJD",    "QQ",    "Q",
                                      "QUJDRA==", "Q=QQ",    "====",  "QQ=",     "QU I=", "QU\nJD",
                                      "*QUJD",    "QUJD===", "QUJDR", "QQ==QUI="};
    for (auto& text : randomTexts("AQZaz09+/=*\n ", 20000))
        cases.push_back(text);
    for (const auto& text : cases)
        EXPECT_EQ(base64::decodeLoosely(text), glibDecodes(text)) << testing::PrintToString(text);

    // Lengths up to 11 cover every remainder by three, and so each amount of padding.
    for (auto& text : randomTexts("\x00\x01\x7F\x80\xFE\xFF"s, 2000)) {
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        EXPECT_EQ(base64::encode(bytes), glibEncodes(bytes));
    }
}

TEST(ItemAttributesText, GenericThatIsNotTextRoundTripsThroughBase64) {
    // FF can't occur in UTF-8, so these bytes must go under the base64 name and not the plain one.
    // Their 24 bits split into 63, 48, 1 and 1, which are the digits "/wBB".
    KeychainBytes generic = {0xFF, 0x00, 0x41};
    auto attributes = ItemAttributes::forItem({}, "service", "account", generic);
    EXPECT_EQ(attributes.count("generic"), 0u);
    EXPECT_EQ(attributes.at("generic-base64"), "/wBB");
    EXPECT_EQ(ItemAttributes::generic(attributes), generic);
}

} // namespace
} // namespace orrindel
