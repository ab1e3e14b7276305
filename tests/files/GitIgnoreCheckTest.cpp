/*
 * Checks how a file's git state is determined, how a git child process is run, and how paths
 * become ignore lines. Status lookups take a runner, a callable receiving arguments and a folder
 * and giving an optional exit status and output, so the same lookup can be driven three ways.
 * Fixture tests use the installed git on a fresh repository, some tests answer from lambdas to
 * force exact exit codes, and others run small shell scripts in git's place to observe arguments,
 * environment, decoding and timeouts. The path tests at the end need no git at all.
 */
#include "core/files/GitIgnoreCheck.h"
#include "tests/files/ProcessGone.h"
#include "tests/files/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace orrindel;
namespace fs = std::filesystem;

namespace {

// The body goes under a shebang line, and the owner's execute permission is set because the file
// is started as a program.
fs::path script(const test::TempFolder& dir, std::string_view name, std::string_view body) {
    auto path = dir.write(name, "#!/bin/sh\n" + std::string(body));
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

GitRunner fakeGit(const fs::path& git, double timeout = 5.0) {
    return GitProcess::makeRunner({}, timeout, git);
}

class GitRepository : public ::testing::Test {
  protected:
    test::TempFolder dir;
    fs::path repo = dir / "repo";
    GitRunner git = GitIgnoreCheck::defaultRunner();

    void SetUp() override {
        // No result here means git could not be run, so the fixture's tests are skipped instead of
        // failing. The skip returns from SetUp, so no repository is created.
        if (!GitProcess::run({"--version"}, dir.path(), std::nullopt, {}, 5.0))
            GTEST_SKIP() << "git is not installed at a fixed location";
        fs::create_directory(repo);
        ASSERT_EQ(git({"init", "-q"}, repo)->status, 0);
    }
};

} // namespace

TEST_F(GitRepository, EnvFileGoesFromNotIgnoredToIgnoredToTracked) {
    dir.write("repo/.env", "A=1\n");
    EXPECT_EQ(GitIgnoreCheck::status(repo / ".env", git), GitStatus::notIgnored);
    EXPECT_EQ(GitIgnoreCheck::repositoryRoot(repo, git), repo);

    auto line = GitIgnoreCheck::ignoreLine(repo / ".env", repo);
    ASSERT_EQ(line, "/.env");
    dir.write("repo/.gitignore", *line + "\n");
    EXPECT_EQ(GitIgnoreCheck::status(repo / ".env", git), GitStatus::ignored);

    // The file now matches .gitignore, so a plain add would refuse it; -f forces it into the
    // index. The rule still matches afterwards, which shows that tracked takes precedence over
    // ignored.
    ASSERT_EQ(git({"add", "-f", ".env"}, repo)->status, 0);
    EXPECT_EQ(GitIgnoreCheck::status(repo / ".env", git), GitStatus::tracked);
}

TEST_F(GitRepository, PatternLikeNamesAreLookedUpLiterally) {
    // The escaped line ignores the file of that name and nothing else.
    dir.write("repo/*.env", "A=1\n");
    dir.write("repo/other.env", "A=1\n");
    dir.write("repo/.gitignore", *GitIgnoreCheck::ignoreLine(repo / "*.env", repo) + "\n");
    EXPECT_EQ(GitIgnoreCheck::status(repo / "*.env", git), GitStatus::ignored);
    EXPECT_EQ(GitIgnoreCheck::status(repo / "other.env", git), GitStatus::notIgnored);

    dir.write("repo/aXb.env", "A=1\n");
    dir.write("repo/-n.env", "A=1\n");
    ASSERT_EQ(git({"add", "aXb.env", "--", "-n.env"}, repo)->status, 0);
    // Only aXb.env is in the index. Read as glob patterns, both "a?b.env" and "a[X]b.env" would
    // match it and wrongly come back as tracked.
    EXPECT_EQ(GitIgnoreCheck::status(repo / "a?b.env", git), GitStatus::notIgnored);
    EXPECT_EQ(GitIgnoreCheck::status(repo / "a[X]b.env", git), GitStatus::notIgnored);
    // A leading dash must not turn the name into a command-line option.
    EXPECT_EQ(GitIgnoreCheck::status(repo / "-n.env", git), GitStatus::tracked);
}

TEST_F(GitRepository, FolderOutsideAnyRepositoryIsNotARepository) {
    fs::create_directory(dir / "plain");
    EXPECT_EQ(GitIgnoreCheck::status(dir / "plain" / ".env", git), GitStatus::notRepository);
    EXPECT_FALSE(GitIgnoreCheck::repositoryRoot(dir / "plain", git));
}

TEST(GitIgnoreCheck, RefusedRepositoryWithGitAboveIsUnknown) {
    test::TempFolder dir;
    fs::create_directories(dir / "repo" / ".git");
    fs::create_directories(dir / "repo" / "sub");
    // Every call exits with 128, git's code for a fatal error. The two expectations differ only in
    // the folders: repo/sub has a .git above it, so the refusal stays unknown, while the temporary
    // folder has none and counts as outside a repository.
    GitRunner refuses = [](const auto&, const auto&) { return GitOutput{128, ""}; };
    EXPECT_EQ(GitIgnoreCheck::status(dir / "repo" / "sub" / ".env", refuses), GitStatus::unknown);
    EXPECT_EQ(GitIgnoreCheck::status(dir / ".env", refuses), GitStatus::notRepository);
}

TEST(GitIgnoreCheck, AnswersOutsideTheListAreUnknown) {
    // Each row lists the runner's replies in call order: first the repository root, then two
    // lookups. Status 1 from both lookups means notIgnored; a missing reply or a 128 at either of
    // them gives unknown, never a guess that the file is unignored.
    struct Case {
        std::vector<std::optional<GitOutput>> answers;
        GitStatus expected;
    } cases[] = {
        {{std::nullopt}, GitStatus::unknown},
        {{GitOutput{2, ""}}, GitStatus::unknown},
        {{GitOutput{0, "/r\n"}, std::nullopt}, GitStatus::unknown},
        {{GitOutput{0, "/r\n"}, GitOutput{128, ""}}, GitStatus::unknown},
        {{GitOutput{0, "/r\n"}, GitOutput{1, ""}, std::nullopt}, GitStatus::unknown},
        {{GitOutput{0, "/r\n"}, GitOutput{1, ""}, GitOutput{128, ""}}, GitStatus::unknown},
        {{GitOutput{0, "/r\n"}, GitOutput{1, ""}, GitOutput{1, ""}}, GitStatus::notIgnored},
    };
    for (const auto& c : cases) {
        std::size_t next = 0;
        // The counter restarts for each row, and at() throws if the lookup asks for more replies
        // than the row holds, so an extra git call fails the test.
        GitRunner scripted = [&](const auto&, const auto&) { return c.answers.at(next++); };
        EXPECT_EQ(GitIgnoreCheck::status("/nowhere-at-all/.env", scripted), c.expected)
            << "after " << c.answers.size() << " answers";
    }
}

TEST(GitIgnoreCheck, ExactArgumentsAndEnvironment) {
    test::TempFolder dir;
    auto log = dir / "log";
    // The script logs one "arg:" line per argument, then its environment as "env:" lines. It calls
    // env and sed by absolute path because the run below replaces PATH with /opt/bin.
    auto git = script(dir, "git",
                      "for a in \"$@\"; do echo \"arg:$a\"; done > '" + log.string() +
                          "'\n/usr/bin/env | /bin/sed 's/^/env:/' >> '" + log.string() +
                          "'\necho out; echo err >&2\nexit 3\n");
    ::setenv("ORRINDEL_NOT_FOR_GIT", "1", 1);
    auto result = GitProcess::run({"ls-files", "--", ":(literal)a b"}, dir / "some folder", git,
                                  {{"EXTRA", "x"}, {"PATH", "/opt/bin"}}, 5.0);
    ::unsetenv("ORRINDEL_NOT_FOR_GIT");
    ASSERT_TRUE(result);
    // A nonzero exit is still a result, and the text written to stderr stays out of the output.
    EXPECT_EQ(*result, (GitOutput{3, "out\n"}));
    auto text = test::readFile(log);
    // The folder and the last argument contain spaces and must each arrive whole. Ending the match
    // with "env:" proves that no argument follows "b".
    EXPECT_NE(text.find("arg:-C\narg:" + (dir / "some folder").string() +
                        "\narg:-c\narg:core.fsmonitor=false\narg:ls-files\narg:--\narg::(literal)a "
                        "b\nenv:"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("env:GIT_TERMINAL_PROMPT=0\n"), std::string::npos);
    EXPECT_NE(text.find("env:EXTRA=x\n"), std::string::npos);
    EXPECT_NE(text.find("env:PATH=/opt/bin\n"), std::string::npos);
    // The variable was set in this process during the run, so its absence shows that the child
    // does not simply inherit the environment.
    EXPECT_EQ(text.find("ORRINDEL_NOT_FOR_GIT"), std::string::npos);
}

TEST(GitIgnoreCheck, OutputIsDecodedWithReplacement) {
    test::TempFolder dir;
    // printf turns \377 into the byte 0xFF, which is never valid in UTF-8, so one replacement
    // character is expected between the letters.
    auto git = script(dir, "git", "printf 'a\\377b'\n");
    EXPECT_EQ(fakeGit(git)({}, dir.path()), (GitOutput{0, "a\uFFFDb"}));
}

TEST(GitIgnoreCheck, MissingGitGivesNothing) {
    test::TempFolder dir;
    auto runner = fakeGit(dir / "no-git");
    EXPECT_FALSE(runner({"rev-parse"}, dir.path()));
    // A git that cannot be started says nothing about the folder, so the answer is unknown and not
    // notRepository.
    EXPECT_EQ(GitIgnoreCheck::status(dir / ".env", runner), GitStatus::unknown);
    EXPECT_FALSE(GitIgnoreCheck::repositoryRoot(dir.path(), runner));
}

TEST(GitIgnoreCheck, HangingGitIsGivenUpAndLeavesNoProcessBehind) {
    test::TempFolder dir;
    auto pids = dir / "pids";
    // The first ignores SIGTERM, so it needs SIGKILL; its child holds the output pipe open.
    struct Case {
        const char* body;
        double limit;
    } cases[] = {
        {"sleep 30 & echo $! > '%s'; echo $$ >> '%s'; wait\n", 0.2},
        {"trap '' TERM; sleep 30 & echo $! > '%s'; echo $$ >> '%s'; while :; do wait; done\n", 0.2},
    };
    for (const auto& c : cases) {
        std::string body = c.body;
        // Both placeholders become the path of the pid file. The script's first redirection
        // truncates that file, so pids from the previous case are not counted again.
        for (auto at = body.find("%s"); at != std::string::npos; at = body.find("%s"))
            body.replace(at, 2, pids.string());
        auto git = script(dir, "git", body);
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(fakeGit(git, c.limit)({}, dir.path()));
        auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // For a limit of 0.2 the bound is 2.7 seconds: room to stop the processes, yet far below
        // the 30 second sleep.
        EXPECT_LT(took, c.limit + 2.5);
        std::ifstream in(pids);
        pid_t pid;
        int count = 0;
        while (in >> pid) {
            ++count;
            EXPECT_TRUE(test::gone(pid)) << "process " << pid << " survived";
        }
        // One pid is the sleeping child, the other the shell itself. Without this count, a script
        // stopped before writing its pids would pass the loop unnoticed.
        EXPECT_EQ(count, 2);
    }
}

TEST(GitIgnoreCheck, IgnoreLines) {
    test::TempFolder dir;
    auto root = dir.path();
    // Lines start with a slash, which anchors them to the root, and pattern characters get a
    // backslash. The final space in "ends " is escaped because git drops unescaped trailing
    // spaces. Names with line breaks, the root itself and files outside it have no line.
    struct Case {
        fs::path file;
        std::optional<std::string> line;
    } cases[] = {
        {root / ".env", "/.env"},
        {root / "config" / ".env", "/config/.env"},
        {root / "a*b", "/a\\*b"},
        {root / "x[1]?!\\.env", "/x\\[1\\]\\?\\!\\\\.env"},
        {root / "ends ", "/ends\\ "},
        {root / "two\nlines.env", std::nullopt},
        {root / "cr\r.env", std::nullopt},
        // The rule would be two lines: "/a" ignores another folder.
        {root / "a\nb" / ".env", std::nullopt},
        {root / "cr\r" / ".env", std::nullopt},
        {root, std::nullopt},
        {root.parent_path() / "outside.env", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GitIgnoreCheck::ignoreLine(c.file, root), c.line) << c.file;
}

TEST(GitIgnoreCheck, RelativePathThroughLinks) {
    test::TempFolder dir;
    fs::create_directories(dir / "real" / "sub");
    fs::create_directory_symlink(dir / "real", dir / "link");
    // One side goes through the link and the other does not, in both directions, so comparing the
    // paths as text would find no common root.
    EXPECT_EQ(GitIgnoreCheck::relativePath(dir / "real" / "sub" / ".env", dir / "link"),
              "sub/.env");
    EXPECT_EQ(GitIgnoreCheck::relativePath(dir / "link" / "sub" / ".env", dir / "real"),
              "sub/.env");
    // A file that is itself a link keeps its own name.
    fs::create_symlink(dir / "real" / "sub" / "target", dir / "real" / ".env");
    // Following the link would give "sub/target", but git knows the file by the link's own name.
    EXPECT_EQ(GitIgnoreCheck::relativePath(dir / "real" / ".env", dir / "real"), ".env");
}

TEST(GitIgnoreCheck, HasGitAbove) {
    test::TempFolder dir;
    fs::create_directories(dir / "a" / "b");
    EXPECT_FALSE(GitIgnoreCheck::hasGitAbove(dir / "a" / "b"));
    // Here .git is a file, as in linked worktrees and submodules. It counts even though the folder
    // it names does not exist.
    dir.write("a/.git", "gitdir: elsewhere\n");
    EXPECT_TRUE(GitIgnoreCheck::hasGitAbove(dir / "a" / "b"));
}

TEST(GitIgnoreCheck, ChildReapedElsewhereEndsTheWaitAtOnce) {
    test::TempFolder dir;
    auto git = script(dir, "git", "exit 0\n");
    // While SIGCHLD is ignored, the system reaps children itself, so waiting for one fails and its
    // exit status is lost. The setting is process-wide, hence the restore before the checks.
    auto old = ::signal(SIGCHLD, SIG_IGN);
    auto start = std::chrono::steady_clock::now();
    auto result = fakeGit(git, 5.0)({}, dir.path());
    auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::signal(SIGCHLD, old);
    // The script exits with 0, but that status cannot be collected, so no result is given.
    // Finishing within 2 seconds shows the 5 second timeout was not waited out.
    EXPECT_FALSE(result);
    EXPECT_LT(took, 2.0);
}
