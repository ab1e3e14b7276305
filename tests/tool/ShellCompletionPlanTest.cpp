/*
 * Plans are made against real startup files in a temporary home, and the bytes they would write
 * are compared with the expected block. Each test then puts a finished file on disk and plans
 * again, where the answer must be no change.
 */
#include "ToolHarness.h"

#include "core/tool/ShellCompletion.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace orrindel;
using namespace orrindel::test;
namespace fs = std::filesystem;

namespace {

void writeBytes(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed when the statement ends, so the bytes are on disk before a
    // plan reads them.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(ShellCompletionPlan, AddsTheMarkedBlockOnceForBashAndZsh) {
    TemporaryFolder home;
    for (Shell shell : {Shell::bash, Shell::zsh}) {
        auto file = ShellCompletion::rcFile(shell, home.path);
        std::ofstream(file) << "alias ll='ls -l'\n";
        auto plan = ShellCompletion::plan(shell, home.path);
        EXPECT_EQ(plan.file, file);
        EXPECT_EQ(plan.action, "Added Tab completion for " + std::string(shellName(shell)));
        std::string text = toString(plan.newBytes);
        EXPECT_TRUE(text.starts_with("alias ll='ls -l'\n")) << text;
        EXPECT_NE(text.find("# orrindel:start\n# Tab completion for kelto, added by Orrindel.\n" +
                            ShellCompletion::rcLine(shell) + "\n# orrindel:end"),
                  std::string::npos)
            << text;
        // Writing the plan's own output back makes the second plan see its block already in place,
        // next to the alias.
        writeBytes(file, plan.newBytes);
        EXPECT_TRUE(ShellCompletion::plan(shell, home.path).isUnchanged());
    }
    EXPECT_EQ(ShellCompletion::rcFile(Shell::bash, home.path), home.path / ".bashrc");
}

TEST(ShellCompletionPlan, FishFileWithTheBareScriptBecomesTheMarkedScript) {
    TemporaryFolder home;
    auto file = ShellCompletion::rcFile(Shell::fish, home.path);
    writeBytes(file, toBytes(ShellCompletion::script(Shell::fish)));
    auto plan = ShellCompletion::plan(Shell::fish, home.path);
    std::string text = toString(plan.newBytes);
    EXPECT_TRUE(text.starts_with(ShellCompletion::fishFileContent())) << text;
    // Searching from offset 30 skips a header near the top, so only a second copy of the script
    // would be found.
    EXPECT_EQ(text.find("# Tab completion for kelto.", 30), std::string::npos);

    // Lines around the block must not make it count as outdated.
    writeBytes(file, toBytes("# mine\n" + ShellCompletion::fishFileContent() + "\n# after\n"));
    plan = ShellCompletion::plan(Shell::fish, home.path);
    EXPECT_TRUE(plan.isUnchanged());
}
