#include "app/model/DisplayPath.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

TEST(DisplayPath, ShortensOnlyInsideTheHomeFolder) {
    EXPECT_EQ(displayPathInHome("/Users/a/.zshrc", "/Users/a/"), "~/.zshrc");
    EXPECT_EQ(displayPathInHome("/Users/a/.zshrc", "/Users/a"), "~/.zshrc");
    EXPECT_EQ(displayPathInHome("/Users/ab/.zshrc", "/Users/a/"), "/Users/ab/.zshrc");
    EXPECT_EQ(displayPathInHome("/Users/a", "/Users/a/"), "/Users/a");
    EXPECT_EQ(displayPath("/etc/hosts"), "/etc/hosts");
    EXPECT_EQ(displayPath(accountHome()), accountHome().string());
    EXPECT_EQ(displayPath(accountHome() / ".zshrc"), "~/.zshrc");
}

// A path can hold what breaks a line, hides in it or turns it around: it shows escaped as the
// tool lists names, inside the home folder and outside it, and a backslash doubled.
TEST(DisplayPath, ShowsWhatAPathHoldsEscaped) {
    EXPECT_EQ(displayPathInHome("/Users/a/x\u202Etxt.vne\n\x1b[31m/.env", "/Users/a"),
              "~/x\\u202etxt.vne\\n\\x1b[31m/.env");
    EXPECT_EQ(displayPathInHome("/srv/u\u2028v\U000E0041\u200Bw\\/.env", "/Users/a"),
              "/srv/u\\u2028v\\U000e0041\\u200bw\\\\/.env");
}

} // namespace
} // namespace orrindel
