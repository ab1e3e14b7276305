/*
 * Checks the rules for variable and project names as tables of inputs and expected answers.
 * Variable names and project names have separate character rules, and names for new projects are
 * held to a stricter list of reserved words than existing ones. The last tests turn file names
 * into variable names, whose results must themselves pass the variable-name rule.
 */
#include "core/store/NameRule.h"

#include <gtest/gtest.h>

#include <string>

using namespace orrindel;

namespace {

struct NameCase {
    std::string name;
    bool valid;
};

// Letters must be plain ASCII capitals: Ä fails, and so does A followed by a combining accent. A
// line break at the end isn't overlooked either.
TEST(NameRule, VariableNames) {
    const NameCase cases[] = {
        {"", false},       {"_", true},          {"_1", true},           {"A1_B", true},
        {"API_KEY", true}, {"1A", false},        {"Abc", false},         {"A-B", false},
        {"A B", false},    {"\xC3\x84X", false}, {"A\xCC\x81", false},   {"A\r\n", false},
        {"A\n", false},    {"a", false},         {"__project__", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameRule::isValidVariableName(c.name), c.valid) << c.name;
}

// Reserved words are refused only as whole names, so "list" fails and "lists" passes. A dash may
// end a name or be doubled, but not begin it. Both functions must agree on every row.
TEST(NameRule, ProjectNames) {
    const NameCase cases[] = {
        {"", false},      {"a", true},          {"7", true},           {"-a", false},
        {"a-", true},     {"my--app", true},    {"My", false},         {"my_app", false},
        {"list", false},  {"help", false},      {"completion", false}, {"import", true},
        {"export", true}, {"shared", true},     {"lists", true},       {"caf\xC3\xA9", false},
        {"a b", false},   {"a\xCC\x81", false}, {"\xC3\xA9", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameRule::isValidProjectName(c.name), c.valid) << c.name;
        EXPECT_EQ(NameRule::isValidProjectNameEntry(c.name), c.valid) << c.name;
    }
}

// Existing projects may be called import or export, as the table above shows; only new ones may
// not.
TEST(NameRule, NewProjectNamesAlsoRefuseImportAndExport) {
    const NameCase cases[] = {
        {"import", false},     {"export", false}, {"list", false},  {"help", false},
        {"completion", false}, {"shared", true},  {"my-app", true}, {"imports", true},
        {"", false},           {"-x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameRule::isValidNewProjectName(c.name), c.valid) << c.name;
        EXPECT_EQ(NameRule::isValidNewProjectNameEntry(c.name), c.valid) << c.name;
    }
}

TEST(NameRule, HintsAreWordForWord) {
    EXPECT_EQ(NameRule::variableNameHint,
              "Use UPPER_CASE letters, digits and underscores, not starting with a digit.");
    EXPECT_EQ(NameRule::projectNameHint,
              "Use lowercase letters, digits and dashes, starting with a letter or digit.");
}

struct Suggestion {
    std::string fileName;
    std::string expected;
};

TEST(NameRule, SuggestedVariableNames) {
    // The extension goes, other characters become "_", letters go to upper case and _PATH is
    // added. A leading digit gets a "_" in front, and a stem with no letter or digit becomes FILE.
    // AuthKey_ABC123.p8 has a fixed answer, which neither the lower-case spelling nor .p12 gets.
    // Some literals are split because a hex escape would swallow a following b or e.
    const Suggestion cases[] = {
        {"AuthKey_ABC123.p8", "ASC_KEY_PATH"},
        {"authkey_abc.p8", "AUTHKEY_ABC_PATH"},
        {"AuthKey_ABC123.p12", "AUTHKEY_ABC123_PATH"},
        {"service-account.json", "SERVICE_ACCOUNT_PATH"},
        {".env", "FILE_PATH"},
        {".env.local", "_ENV_PATH"},
        {"---.txt", "FILE_PATH"},
        {"1password.txt", "_1PASSWORD_PATH"},
        {"\xC3\xBC"
         "ber.key",
         "_BER_PATH"},
        {"u\xCC\x88"
         "ber.key",
         "_BER_PATH"}, // u + combining diaeresis is one character, so one "_"
        {"id_rsa", "ID_RSA_PATH"},
        {"config.json", "CONFIG_PATH"},
        {"archive.tar.gz", "ARCHIVE_TAR_PATH"},
        {"stra\xC3\x9F"
         "e.txt",
         "STRASSE_PATH"}, // full upper-case mapping: one character becomes two
        {"my key.pem", "MY_KEY_PATH"},
        {"a__b.txt", "A__B_PATH"},
        {"", "FILE_PATH"},
        {"2024", "_2024_PATH"},
        {"..", "FILE_PATH"},
        {"name.", "NAME__PATH"}, // a trailing dot is no extension
    };
    for (const auto& c : cases) {
        auto suggested = NameRule::suggestedVariableName(c.fileName);
        EXPECT_EQ(suggested, c.expected) << c.fileName;
        // Whatever the file is called, the suggestion has to be usable as a variable name without
        // further editing.
        EXPECT_TRUE(NameRule::isValidVariableName(suggested)) << c.fileName;
    }
}

TEST(NameRule, CombiningMarkCountsAsOneCharacter) {
    // e + U+0301 is one user-perceived character, so it becomes one "_", not two.
    EXPECT_EQ(NameRule::suggestedVariableName("Ae\u0301e\u0301e\u0301B.txt"), "A___B_PATH");
    EXPECT_EQ(NameRule::suggestedVariableName("Xe\xCC\x81Y.txt"), "X_Y_PATH");
    // A flag is two regional-indicator scalars and one character.
    EXPECT_EQ(NameRule::suggestedVariableName("A\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"
                                              "B.txt"),
              "A_B_PATH");
}

} // namespace
