/*
 * Runs the built kelto as a separate process against the session's keyring and checks the bytes it
 * writes when masking is forced, triggered by an agent variable or turned off. SetUp seeds the
 * project with TOKEN or skips the test; a MaskedProcess then wires up the descriptors, starts
 * kelto, waits for it and reads the results back from its folder. KeltoProcess::environment()
 * drops CLAUDECODE and ORRINDEL_MASK from the caller's variables, so masking depends on what a
 * test passes as `extra`.
 */
#include "KeltoProcess.h"

#include "core/store/KeychainStore.h"

#include <gtest/gtest.h>

using namespace orrindel;
using namespace orrindel::test;
using namespace std::chrono_literals;

namespace {

const std::string project = "mask-e2e";
const std::string secret = "s3cr3t-value-123";
const std::string placeholder = "<concealed by orrindel: TOKEN>";

// The built kelto with extra variables; standard output into `out` (or a pipe read through
// `cat`, as an agent reads it), standard error into `err` or into the same file.
struct MaskedProcess {
    TemporaryFolder folder;
    int status = -1;

    std::string out() const { return readWhole(folder.path / "out"); }
    std::string err() const { return readWhole(folder.path / "err"); }

    int run(const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& extra, bool combined, bool throughCat) {
        std::vector<std::string> words = {"kelto"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        auto env = KeltoProcess::environment();
        for (const auto& [name, value] : extra)
            env[name] = value;
        // Built before the forks, and it owns the strings that argv and envp point into, so it has
        // to live until the child calls execve.
        ExecVectors exec(std::move(words), env);
        std::string outPath = (folder.path / "out").string();
        std::string errPath = (folder.path / "err").string();
        int ends[2] = {-1, -1};
        pid_t cat = -1;
        if (throughCat) {
            if (pipe(ends) != 0)
                return -1;
            cat = fork();
            if (cat == 0) {
                int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                dup2(ends[0], 0);
                dup2(o, 1);
                // cat would otherwise hold a write end of its own input and never reach end of
                // file.
                close(ends[1]);
                execl("/bin/cat", "cat", static_cast<char*>(nullptr));
                _exit(127);
            }
            close(ends[0]);
        }
        pid_t pid = fork();
        if (pid == 0) {
            int o =
                throughCat ? ends[1] : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // When combined, both descriptors share one file offset, so the notice lands after the
            // output; opening the same path twice would start both at zero and let one overwrite
            // the other.
            int r = combined ? o : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(o, 1);
            dup2(r, 2);
            execve(KELTO_EXECUTABLE, exec.argv.data(), exec.envp.data());
            _exit(127);
        }
        // cat reaches end of file once each write end is closed; with this copy open it would run
        // into the 60 second limit.
        if (throughCat)
            close(ends[1]);
        status = waitBounded(pid);
        if (cat > 0)
            waitBounded(cat);
        return status;
    }

    // Polls because waitpid has no time limit. Exit 3 gives 3, death by SIGTERM (15) gives 128 +
    // 15 = 143, and -1 means the limit passed and the process was killed and reaped.
    static int waitBounded(pid_t pid) {
        auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) == pid)
                return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            std::this_thread::sleep_for(5ms);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
};

class KeltoMaskingExecutable : public ::testing::Test {
  protected:
    void SetUp() override { seedKeyringOrSkip(project, {textSecret(project, "TOKEN", secret)}); }
};

} // namespace

TEST_F(KeltoMaskingExecutable, ForcedMaskingIntoOneFile) {
    MaskedProcess p;
    EXPECT_EQ(
        p.run({project, "sh", "-c", "printf %s \"$TOKEN\""}, {{"ORRINDEL_MASK", "1"}}, true, false),
        0);
    // printf %s leaves the line open, so the notice is expected to bring a line break of its own.
    EXPECT_EQ(p.out(), placeholder +
                           "\nkelto: concealed secret values in this output (ORRINDEL_MASK=1 is "
                           "set). Use --no-mask for raw output.\n");
}

TEST_F(KeltoMaskingExecutable, AgentThroughAPipeAndNoMask) {
    MaskedProcess masked;
    EXPECT_EQ(
        masked.run({project, "sh", "-c", "echo \"$TOKEN\""}, {{"CLAUDECODE", "1"}}, false, true),
        0);
    EXPECT_EQ(masked.out(), placeholder + "\n");
    EXPECT_EQ(masked.err(), "kelto: concealed secret values in this output (agent detected: "
                            "CLAUDECODE). Use --no-mask for raw output.\n");

    MaskedProcess raw;
    EXPECT_EQ(raw.run({project, "--no-mask", "sh", "-c", "echo \"$TOKEN\""}, {{"CLAUDECODE", "1"}},
                      false, true),
              0);
    EXPECT_EQ(raw.out(), secret + "\n");
    EXPECT_EQ(raw.err(), "");
}

TEST_F(KeltoMaskingExecutable, SecretPrintedInTwoWritesASecondApart) {
    MaskedProcess p;
    EXPECT_EQ(p.run({project, "sh", "-c", "printf %s s3cr3t-; sleep 1; printf %s value-123"},
                    {{"ORRINDEL_MASK", "1"}}, false, false),
              0);
    // The two writes carry 7 and 9 bytes of the 16 byte secret; a single placeholder means the
    // first part was held back during the sleep.
    EXPECT_EQ(p.out(), placeholder);
}

TEST_F(KeltoMaskingExecutable, EnvironmentWithNulsAndBinaryOutput) {
    MaskedProcess environment;
    EXPECT_EQ(
        environment.run({project, "sh", "-c", "env -0"}, {{"ORRINDEL_MASK", "1"}}, false, false),
        0);
    EXPECT_EQ(environment.out().find(secret), std::string::npos);
    EXPECT_NE(environment.out().find("TOKEN=" + placeholder), std::string::npos);

    MaskedProcess binary;
    EXPECT_EQ(binary.run({project, "sh", "-c", "printf '\\377\\0b'"}, {{"ORRINDEL_MASK", "1"}},
                         false, false),
              0);
    // The length is given because the bytes are 0xFF, 0 and 'b', and a plain literal would end at
    // the NUL.
    EXPECT_EQ(binary.out(), std::string("\377\0b", 3));
    EXPECT_EQ(binary.err(), "kelto: binary output on stdout, not masked\n");
}
