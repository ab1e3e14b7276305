#include "core/platform/PrivateFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace orrindel {
namespace {

TEST(RuntimeFolder, OnlyAbsoluteFoldersAreUsed) {
    const std::string own = "orrindel-" + std::to_string(::getuid());
    struct Case {
        std::map<std::string, std::string> environment;
        std::string expected;
    } cases[] = {
        {{{"XDG_RUNTIME_DIR", "/run/user/7"}, {"TMPDIR", "/var/tmp"}}, "/run/user/7/orrindel"},
        {{{"XDG_RUNTIME_DIR", "run"}, {"TMPDIR", "/var/tmp"}}, "/var/tmp/" + own},
        {{{"XDG_RUNTIME_DIR", "./run"}, {"TMPDIR", "tmp"}}, "/tmp/" + own},
        {{{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", ""}}, "/tmp/" + own},
        {{{"TMPDIR", "../elsewhere"}}, "/tmp/" + own},
        {{}, "/tmp/" + own},
    };
    for (const auto& c : cases) {
        auto folder = runtimeFolder(c.environment);
        EXPECT_EQ(folder, c.expected) << ::testing::PrintToString(c.environment);
        EXPECT_TRUE(folder.is_absolute());
    }
}

} // namespace
} // namespace orrindel
