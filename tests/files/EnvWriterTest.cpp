/*
 * Checks how resolved variables become .env text, mainly by writing values and reading them back
 * through EnvImporter. quote() gives the written form of one value, or nothing when no form will
 * do. render() returns the text together with a plan of what was written and what was left out,
 * and both are compared in full. The helpers build text and file variables, and a fixed date keeps
 * the header predictable.
 */
#include "core/files/EnvWriter.h"
#include "core/files/EnvImporter.h"

#include <gtest/gtest.h>

using namespace orrindel;
using Reason = ExportOmission::Reason;

namespace {

// The metadata keeps its defaults, which the plans below show as SecretKind::text. Taking a
// string_view with a length lets a value hold arbitrary bytes.
ResolvedVariable text(std::string name, std::string_view value) {
    return {.name = std::move(name), .value = toBytes(value)};
}
// The value ends in a line feed, which a text value may not contain. KEY_FILE is still reported as
// fileSecret, so the kind decides before the content does.
ResolvedVariable file(std::string name) {
    return {.name = std::move(name),
            .value = toBytes("-----BEGIN KEY-----\n"),
            .metadata = {.kind = SecretKind::file}};
}

// 2025-03-05 23:30 UTC: already 6 March in Tokyo, still 5 March in New York.
const Date lateOnMarch5 = Date::fromUnix(1741217400);

} // namespace

// Plain values stay bare, others get single quotes, and double quotes serve only for an
// apostrophe: it's becomes "it's", while it's "x" holds both kinds and has no form. A backslash is
// fine in the middle of a single-quoted value but not at its end, even with combining marks after
// it.
TEST(EnvWriter, QuotingRules) {
    struct Case {
        std::string value;
        // Empty optional means that the value can't be written at all. That differs from an empty
        // string, which is how an empty value is written.
        std::optional<std::string> written;
    } cases[] = {
        {"abc-1.2/x:y+w,q=r%s_Z", "abc-1.2/x:y+w,q=r%s_Z"},
        {"", ""},
        {"hello world", "'hello world'"},
        {"it's", "\"it's\""},
        {"it's \"x\"", std::nullopt},
        {"it's \\", std::nullopt},
        {"a\\b", "'a\\b'"},
        {"ends\\", std::nullopt},
        {"ends\\\u0301\u0302", std::nullopt},
        {"tab\there", "'tab\there'"},
        {"a # b", "'a # b'"},
        {"caf\u00e9 \u2603", "'caf\u00e9 \u2603'"},
        {"line\nbreak", std::nullopt},
        {"cr\r", std::nullopt},
        {"ls\u2028", std::nullopt},
        {"zero\u200bwidth", std::nullopt},
        {"bell\a", std::nullopt},
        {"$HOME", std::nullopt},
        {"a$", std::nullopt},
        {"\u0301mark first", std::nullopt},
        {"back`tick", "'back`tick'"},
        {"double\"quote", "'double\"quote'"},
    };
    for (const auto& c : cases) {
        auto written = EnvWriter::quote(c.value);
        EXPECT_EQ(written, c.written) << c.value;
        if (written) {
            auto back = EnvImporter::parse("X=" + *written);
            // NAME= alone gives no entry on import, so the empty value can't be compared like the
            // others. For those, at(0) throws if the entry is absent instead of reading past the
            // end.
            if (c.value.empty())
                EXPECT_TRUE(back.entries.empty());
            else
                EXPECT_EQ(back.entries.at(0).value, c.value) << c.value;
        }
    }
}

TEST(EnvWriter, ValuesExportWritesWhatReadsBackAndOmitsTheRest) {
    // BINARY_DOLLAR has two grounds for omission, a byte that isn't UTF-8 and a dollar sign. The
    // dollar sign is the one reported.
    std::vector<ResolvedVariable> vars = {
        text("PLAIN", "abc"),
        text("SPACED", "hello world"),
        text("APOSTROPHE", "it's"),
        text("DOLLAR", "pa$$word"),
        file("KEY_FILE"),
        text("BINARY", std::string_view("\xff\xfe\x01", 3)),
        text("BINARY_DOLLAR", std::string_view("\xff$", 2)),
        text("EMPTY", ""),
    };
    auto r = EnvWriter::render(vars, "my-app", EnvExportKind::values, lateOnMarch5, "UTC");
    EXPECT_EQ(r.text, "# Written by Orrindel from project my-app on 2025-03-05. Plain text: delete "
                      "it when you no longer need it.\n"
                      "PLAIN=abc\n"
                      "SPACED='hello world'\n"
                      "APOSTROPHE=\"it's\"\n"
                      "# DOLLAR contains $, which Next.js and Vite would change. Use kelto to run "
                      "with it.\n"
                      "# KEY_FILE is a file secret: run your command with kelto to get its path.\n"
                      "# BINARY can't be written safely to a .env. Use kelto to run with it.\n"
                      "# BINARY_DOLLAR contains $, which Next.js and Vite would change. Use kelto "
                      "to run with it.\n"
                      "EMPTY=\n");
    // The eight variables split into four keys and four omissions, each list in input order. EMPTY
    // counts as written, although an import passes over it.
    EXPECT_EQ(r.plan, (ExportPlan{"my-app",
                                  EnvExportKind::values,
                                  {{"PLAIN", SecretKind::text},
                                   {"SPACED", SecretKind::text},
                                   {"APOSTROPHE", SecretKind::text},
                                   {"EMPTY", SecretKind::text}},
                                  {{"DOLLAR", Reason::dollarSign},
                                   {"KEY_FILE", Reason::fileSecret},
                                   {"BINARY", Reason::unsafeValue},
                                   {"BINARY_DOLLAR", Reason::dollarSign}}}));

    // Every written value reads back as itself.
    auto back = EnvImporter::parse(r.text);
    // The empty value is written as NAME= alone, which an import passes over.
    EXPECT_EQ(back.skipped, (std::vector<SkippedLine>{{9, "EMPTY", "empty value"}}));
    EXPECT_TRUE(back.needsReview.empty());
    // This has to be an ASSERT, because the indexing below would go past the end of a shorter
    // list.
    ASSERT_EQ(back.entries.size(), 3u);
    EXPECT_EQ(back.entries[0].value, "abc");
    EXPECT_EQ(back.entries[1].value, "hello world");
    EXPECT_EQ(back.entries[2].value, "it's");
}

TEST(EnvWriter, ExampleListsEveryNameWithoutLookingAtValues) {
    // In a values export the dollar sign in A and the stray byte in B would each cause an
    // omission. Here both names must still be listed, and the file secret gets its name as well as
    // its comment.
    std::vector<ResolvedVariable> vars = {text("A", "pa$$"), file("KEY_FILE"),
                                          text("B", std::string_view("\xff", 1))};
    auto r = EnvWriter::render(vars, "web", EnvExportKind::example, lateOnMarch5, "UTC");
    EXPECT_EQ(r.text, "# Keys for project web, from Orrindel. Values are not included.\n"
                      "A=\n"
                      "# KEY_FILE is a file secret: run your command with kelto to get its path.\n"
                      "KEY_FILE=\n"
                      "B=\n");
    EXPECT_EQ(r.plan.keys, (std::vector<ExportedKey>{{"A", SecretKind::text},
                                                     {"KEY_FILE", SecretKind::file},
                                                     {"B", SecretKind::text}}));
    EXPECT_TRUE(r.plan.omissions.empty());

    auto empty = EnvWriter::render({}, "web", EnvExportKind::example, lateOnMarch5, "UTC");
    EXPECT_EQ(empty.text, "# Keys for project web, from Orrindel. Values are not included.\n");
}

TEST(EnvWriter, HeaderDateIsTheDayInTheGivenTimeZone) {
    auto day = [](const char* zone) {
        auto text = EnvWriter::render({}, "p", EnvExportKind::values, lateOnMarch5, zone).text;
        // The date follows the first " on " in the header. Adding 4 skips that text, and 10 is the
        // length of a date such as 2025-03-05.
        auto at = text.find(" on ");
        return text.substr(at + 4, 10);
    };
    EXPECT_EQ(day("UTC"), "2025-03-05");
    EXPECT_EQ(day("America/New_York"), "2025-03-05");
    // 23:30 UTC is 08:30 the next morning in Tokyo and 18:30 the same day in New York.
    EXPECT_EQ(day("Asia/Tokyo"), "2025-03-06");
    // The name depends on the machine, so the test can only ask that there is one.
    EXPECT_FALSE(EnvWriter::currentTimeZone().empty());
}

TEST(EnvWriter, KeyCountText) {
    // Zero takes the plural; one is the exception.
    EXPECT_EQ(EnvWriter::keyCountText(0), "0 keys");
    EXPECT_EQ(EnvWriter::keyCountText(1), "1 key");
    EXPECT_EQ(EnvWriter::keyCountText(2), "2 keys");
}
