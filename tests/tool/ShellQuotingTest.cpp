#include "core/tool/ShellQuoting.h"

#include <gtest/gtest.h>

using namespace orrindel;

namespace {

TEST(ShellQuoting, ShellQuotedQuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(shellQuoted("/home/me/.local/bin/kelto"), "/home/me/.local/bin/kelto");
    EXPECT_EQ(shellQuoted("/a b"), "'/a b'");
    EXPECT_EQ(shellQuoted("it's"), "'it'\\''s'");
    EXPECT_EQ(shellQuoted("~/x"), "'~/x'");
    EXPECT_EQ(shellQuoted(""), "''");
}

// The shell reads a quoted word back as the text itself, whatever it holds.
std::string readBackByTheShell(const std::string& word, const std::string& program = {}) {
    std::string command = "printf '%s' " + word;
    if (!program.empty())
        command = program + " -c " + singleQuoted(command);
    FILE* shell = popen(command.c_str(), "r");
    if (!shell)
        return "(no shell)";
    std::string echoed;
    char buffer[256];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, shell)) > 0;)
        echoed.append(buffer, n);
    pclose(shell);
    return echoed;
}

TEST(ShellQuoting, TheShellReadsEveryQuotedWordBackUnchanged) {
    for (const std::string text : {"/tmp", "", "it's", "''", "a b\tc", "$HOME `id` $(id) \\ \"x\"",
                                   "line\nbreak", "~/x", "*", "/usr/bin/kelto"}) {
        EXPECT_EQ(singleQuoted(text).front(), '\'') << text;
        EXPECT_EQ(readBackByTheShell(singleQuoted(text)), text) << singleQuoted(text);
        EXPECT_EQ(readBackByTheShell(shellQuoted(text)), text) << shellQuoted(text);
    }
}

TEST(ShellQuoting, VisiblyQuotedShowsEveryCharacterAndBashAndZshReadItBack) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        // Nothing that hides: single quotes, as everywhere else.
        {"/home/me/it's a \\ \"x\" $HOME", "'/home/me/it'\\''s a \\ \"x\" $HOME'"},
        {"caf\xC3\xA9", "'caf\xC3\xA9'"},
        {"", "''"},
        // A line feed, a turning mark, an escape character, bytes that aren't UTF-8, each beside
        // a quote and a backslash.
        {"it's\\\nx", "$'it\\'s\\\\\\x0ax'"},
        {"a\xE2\x80\xAE"
         "b'",
         "$'a\\xe2\\x80\\xaeb\\''"},
        {"\x1b[31m\x7f", "$'\\x1b[31m\\x7f'"},
        {"bad\xFF\xC3", "$'bad\\xff\\xc3'"},
        // A hexadecimal digit after an escaped byte stays a character of its own.
        {"\t1f", "$'\\x091f'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visiblyQuoted(c.text), c.quoted);
        for (const char* shell : {"bash", "zsh"})
            EXPECT_EQ(readBackByTheShell(visiblyQuoted(c.text), shell), c.text)
                << shell << " read " << visiblyQuoted(c.text);
    }
}

} // namespace
