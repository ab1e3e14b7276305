/*
 * Checks that shell names convert both ways in their exact spelling alone, and that completion
 * set-up picks a path under the given home folder.
 */
#include "core/files/Shell.h"
#include "core/files/ShellRcFile.h"

#include <gtest/gtest.h>

namespace orrindel {

TEST(Shell, NamesRoundTripAndOthersGiveNothing) {
    for (Shell shell : allShells)
        EXPECT_EQ(shellNamed(shellName(shell)), shell);
    EXPECT_EQ(shellNamed("tcsh"), std::nullopt);
    EXPECT_EQ(shellNamed("Zsh"), std::nullopt);
    EXPECT_EQ(shellNamed(""), std::nullopt);
}

TEST(ShellCompletion, RcFileLiesInsideHome) {
    const std::filesystem::path home = "/home/ada";
    EXPECT_EQ(ShellCompletion::rcFile(Shell::zsh, home), "/home/ada/.zshrc");
    EXPECT_EQ(ShellCompletion::rcFile(Shell::bash, home), "/home/ada/.bashrc");
    // fish gets a completion file named after the command instead of a start-up file shared with
    // other settings.
    EXPECT_EQ(ShellCompletion::rcFile(Shell::fish, home),
              "/home/ada/.config/fish/completions/kelto.fish");
}

} // namespace orrindel
