#include "core/tool/MaskPatterns.h"
#include "core/tool/MaskForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace orrindel;

namespace {

ResolvedVariable text(std::string name, std::string_view value,
                      std::optional<bool> hide = std::nullopt) {
    ResolvedVariable v;
    v.name = std::move(name);
    v.value = toBytes(value);
    v.metadata.hideInAgentOutput = hide;
    return v;
}

ResolvedVariable file(std::string name, std::string_view value) {
    auto v = text(std::move(name), value);
    v.metadata.kind = SecretKind::file;
    return v;
}

std::vector<std::string> texts(const MaskPatterns::Result& r) {
    std::vector<std::string> out;
    for (const auto& p : r.patterns)
        out.push_back(toString(p.bytes));
    return out;
}

bool has(const std::vector<std::string>& list, std::string_view s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

} // namespace

TEST(MaskPatterns, SkipReasons) {
    struct Case {
        ResolvedVariable variable;
        std::optional<MaskPatterns::Skip> expected;
    };
    Case cases[] = {
        {text("A", "a-long-enough-value", false), MaskPatterns::Skip::turnedOff},
        {text("B", "12345"), MaskPatterns::Skip::tooShort},
        {text("C", "12345", true), std::nullopt},
        {text("D", "12", true), MaskPatterns::Skip::tooShort},
        {text("E", ""), MaskPatterns::Skip::tooShort},
        {text("F", "", true), MaskPatterns::Skip::tooShort},
        {text("G", "123456"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskPatterns::skipReason(c.variable), c.expected) << c.variable.name;

    std::vector<ResolvedVariable> all;
    for (const auto& c : cases)
        all.push_back(c.variable);
    auto result = MaskPatterns::build(all);
    ASSERT_EQ(result.skipped.size(), 5u);
    EXPECT_EQ(result.skipped[0], std::make_pair(std::string("A"), MaskPatterns::Skip::turnedOff));
    EXPECT_EQ(result.skipped[1], std::make_pair(std::string("B"), MaskPatterns::Skip::tooShort));
    EXPECT_EQ(toString(MaskPatterns::Skip::turnedOff), "turned off");
    EXPECT_EQ(maskSkipFromString("too short"), MaskPatterns::Skip::tooShort);
    EXPECT_EQ(maskSkipFromString("short"), std::nullopt);
}

TEST(MaskPatterns, HelloWorldYieldsExactlySevenPatternsInOrder) {
    auto result = MaskPatterns::build({text("GREETING", "hello world")});
    std::vector<std::string> expected = {"hello world",
                                         "hello%20world",
                                         "hello+world",
                                         "68656c6c6f20776f726c64",
                                         "68656C6C6F20776F726C64",
                                         "aGVsbG8gd29ybGQ=",
                                         "aGVsbG8gd29ybGQ"};
    EXPECT_EQ(texts(result), expected);
    for (const auto& p : result.patterns)
        EXPECT_EQ(p.names, std::vector<std::string>{"GREETING"});
    EXPECT_TRUE(result.notes.empty());
}

TEST(MaskPatterns, EncodedFormsOfTheTestToken) {
    auto forms = texts(MaskPatterns::build({text("TOKEN", "s3cr3t-value-123")}));
    EXPECT_TRUE(has(forms, "czNjcjN0LXZhbHVlLTEyMw=="));
    EXPECT_TRUE(has(forms, "czNjcjN0LXZhbHVlLTEyMw"));
    EXPECT_TRUE(has(forms, maskforms::hex("s3cr3t-value-123", maskforms::HexDigits::lower)));
    EXPECT_TRUE(has(forms, maskforms::hex("s3cr3t-value-123", maskforms::HexDigits::upper)));
}

TEST(MaskPatterns, EncodingsOfSpecialBytes) {
    using maskforms::HexDigits;
    EXPECT_EQ(maskforms::percentEncoded("a b/\xC3\xA9~", HexDigits::upper, false),
              "a%20b%2F%C3%A9~");
    EXPECT_EQ(maskforms::percentEncoded("a b/\xC3\xA9", HexDigits::lower, true), "a+b%2f%c3%a9");
    EXPECT_EQ(maskforms::componentEncoded("it's (a)*!"), "it's%20(a)*!");
    EXPECT_EQ(maskforms::base64Url("\xfb\xff"), "-_8=");
    EXPECT_EQ(maskforms::base64("\xfb\xff"), "+/8=");
    auto json = maskforms::jsonEscapedVariants("a/\"\x01\xC3\xA9\xF0\x9F\x98\x80");
    std::vector<std::string> expected = {
        "a/\\\"\\u0001\xC3\xA9\xF0\x9F\x98\x80", "a/\\\"\\u0001\\u00e9\\ud83d\\ude00",
        "a/\\\"\\u0001\\u00E9\\uD83D\\uDE00",    "a\\/\\\"\\u0001\xC3\xA9\xF0\x9F\x98\x80",
        "a\\/\\\"\\u0001\\u00e9\\ud83d\\ude00",  "a\\/\\\"\\u0001\\u00E9\\uD83D\\uDE00"};
    EXPECT_EQ(json, expected);
}

TEST(MaskPatterns, SharedValueGivesOnePatternWithBothNamesSorted) {
    auto result = MaskPatterns::build({text("ZED", "same-value"), text("ALPHA", "same-value")});
    ASSERT_FALSE(result.patterns.empty());
    EXPECT_EQ(result.patterns[0].names, (std::vector<std::string>{"ALPHA", "ZED"}));
}

TEST(MaskPatterns, TrimmedFormsAndShortTrimmedBytesDroppedWithoutNote) {
    auto forms = texts(MaskPatterns::build({text("A", "secret-value\n")}));
    EXPECT_TRUE(has(forms, "secret-value\n"));
    EXPECT_TRUE(has(forms, "secret-value"));
    EXPECT_TRUE(has(forms, "secret-value%0A"));

    auto result = MaskPatterns::build({text("B", "  abcde")});
    forms = texts(result);
    EXPECT_TRUE(has(forms, "  abcde"));
    EXPECT_FALSE(has(forms, "abcde"));
    EXPECT_TRUE(has(forms, "6162636465"));
    EXPECT_TRUE(has(forms, "YWJjZGU="));
    EXPECT_TRUE(result.notes.empty());
}

TEST(MaskPatterns, NulAndInvalidUtf8GiveEnvironmentForms) {
    auto forms = texts(MaskPatterns::build({text("A", std::string_view("before\0after", 12))}));
    EXPECT_TRUE(has(forms, std::string("before\0after", 12)));
    EXPECT_TRUE(has(forms, "before"));

    auto invalid = MaskPatterns::build({text("B", "caf\xE9-latin1")});
    forms = texts(invalid);
    EXPECT_TRUE(has(forms, "caf\xE9-latin1"));
    EXPECT_TRUE(has(forms, "caf\xEF\xBF\xBD-latin1"));
    EXPECT_TRUE(has(forms, "caf%E9-latin1"));
    // JSON escapes only of the repaired text.
    EXPECT_TRUE(has(forms, "caf\\ufffd-latin1"));
}

TEST(MaskPatterns, PemFileGivesBodyLinesWithoutMarkers) {
    std::string pem = "-----BEGIN PRIVATE KEY-----\r\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\r\n"
                      "short\r\nBKcwggSjAgEAAoIBAQC7\r\n-----END PRIVATE KEY-----\r\n";
    auto forms = texts(MaskPatterns::build({file("KEY", pem)}));
    EXPECT_TRUE(has(forms, "MIIEvQIBADANBgkqhkiG9w0BAQEFAASC"));
    EXPECT_TRUE(has(forms, "BKcwggSjAgEAAoIBAQC7"));
    EXPECT_FALSE(has(forms, "-----BEGIN PRIVATE KEY-----"));
    EXPECT_FALSE(has(forms, "-----END PRIVATE KEY-----"));
    EXPECT_FALSE(has(forms, "short"));
}

TEST(MaskPatterns, JsonCredentialsFileGivesStringLeaves) {
    std::string json = R"({"type":"svc","private_key":"line-one-abc\nline-two-def","id":12345678,)"
                       R"("nested":{"token":"tok/abcdef"}})";
    auto forms = texts(MaskPatterns::build({file("CREDS", json)}));
    EXPECT_TRUE(has(forms, "line-one-abc\nline-two-def"));
    EXPECT_TRUE(has(forms, "line-one-abc\\nline-two-def"));
    EXPECT_TRUE(has(forms, "line-one-abc"));
    EXPECT_TRUE(has(forms, "line-two-def"));
    EXPECT_TRUE(has(forms, "tok/abcdef"));
    EXPECT_TRUE(has(forms, "tok\\/abcdef"));
    EXPECT_FALSE(has(forms, "svc"));
    EXPECT_FALSE(has(forms, "type"));

    // A text secret holding a JSON object gets the same leaves.
    auto textForms = texts(MaskPatterns::build({text("T", R"({"k":"inner-value"})")}));
    EXPECT_TRUE(has(textForms, "inner-value"));
}

TEST(MaskPatterns, FormLengthLimit) {
    auto kept = MaskPatterns::build({text("A", std::string(65536, 'a'))});
    EXPECT_TRUE(has(texts(kept), std::string(65536, 'a')));
    ASSERT_EQ(kept.notes.size(), 1u);
    EXPECT_EQ(kept.notes[0].reason, "a form is longer than 64 KiB");

    auto dropped = MaskPatterns::build({text("B", std::string(65537, 'b'))});
    EXPECT_FALSE(has(texts(dropped), std::string(65537, 'b')));
    ASSERT_EQ(dropped.notes.size(), 1u);
    EXPECT_EQ(dropped.notes[0].name, "B");
}

TEST(MaskPatterns, TotalLimitDropsLongestFormsFirst) {
    std::mt19937 random(7);
    std::vector<ResolvedVariable> variables;
    std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int k = 0; k < 30; ++k) {
        std::string value(20000, ' ');
        for (auto& c : value)
            c = alphabet[random() % alphabet.size()];
        variables.push_back(text("V" + std::to_string(k), value));
    }
    auto result = MaskPatterns::build(variables);
    std::size_t total = 0;
    for (const auto& p : result.patterns)
        total += p.bytes.size();
    EXPECT_LE(total, MaskPatterns::totalLimit);
    EXPECT_FALSE(result.notes.empty());
    for (const auto& note : result.notes)
        EXPECT_EQ(note.reason, "the patterns for this run exceed 4 MiB");
    // The raw values are the shortest forms, so every one of them stays.
    for (const auto& v : variables)
        EXPECT_TRUE(has(texts(result), toString(v.value))) << v.name;
}
