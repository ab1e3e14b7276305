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

} // namespace
} // namespace orrindel
