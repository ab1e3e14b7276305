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
std::string readBackByTheShell(const std::string& word) {
    const std::string command = "printf '%s' " + word;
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

} // namespace
