/*
 * Checks that computerNameFrom takes PRETTY_HOSTNAME from the machine info text, then the host
 * name, then the word "computer".
 */
#include "app/backups/ComputerName.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

TEST(ComputerName, PrettyNameThenHostNameThenAWord) {
    struct Case {
        const char* machineInfo;
        const char* hostName;
        const char* expected;
    };
    // Either kind of quote is removed and the other kind kept inside; an escaped backslash in the
    // file becomes a single one. An empty PRETTY_HOSTNAME counts as missing.
    const Case cases[] = {
        {"PRETTY_HOSTNAME=\"Ada's Laptop\"\nCHASSIS=laptop\n", "ada-host", "Ada's Laptop"},
        {"CHASSIS=laptop\nPRETTY_HOSTNAME='Work \"Box\"'\n", "h", "Work \"Box\""},
        {"PRETTY_HOSTNAME=Plain\n", "h", "Plain"},
        {"PRETTY_HOSTNAME=\"Back\\\\slash\"\n", "h", "Back\\slash"},
        {"PRETTY_HOSTNAME=\n", "ada-host", "ada-host"},
        {"", "ada-host", "ada-host"},
        {"", "", "computer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(computerNameFrom(c.machineInfo, c.hostName), c.expected) << c.machineInfo;
}

} // namespace
} // namespace orrindel
