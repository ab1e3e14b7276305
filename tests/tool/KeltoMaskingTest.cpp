/*
 * Runs Kelto inside the test process over an in-memory store while the commands it starts write to
 * real files and pipes, and checks what arrives there after masking. A test sets variables in the
 * harness's environment first, since each run builds a new Kelto from it, then passes descriptors
 * to run or lets runCombined send both streams to one file. The descriptors belong to the caller,
 * which closes them after the run and then reads the result.
 */
#include "ToolHarness.h"

#include "core/tool/MaskForms.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <thread>

using namespace orrindel;
using namespace orrindel::test;

namespace {

const std::string secret = "s3cr3t-value-123";
const std::string placeholder = "<concealed by orrindel: TOKEN>";

// `kelto` over a store whose project "web" holds TOKEN, with its output going to real
// descriptors: files in a private folder.
struct MaskingHarness {
    InMemoryStore store;
    TemporaryFolder folder;
    Environment environment{{"PATH", "/usr/bin:/bin"}};
    // Collects what Kelto passes to its two text callbacks, apart from the bytes that go to the
    // descriptors.
    std::string messages;

    MaskingHarness() {
        store.createProject("web");
        store.addSecret(textSecret("web", "TOKEN", secret));
    }

    int open(const std::string& name) {
        return ::open((folder.path / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }

    int run(std::vector<std::string> arguments, int out, int err) {
        Kelto tool(
            store, environment, FileMaterializer((folder.path / "orrindel").string()),
            [this](std::string_view text) { messages += text; },
            [this](std::string_view text) { messages += text; });
        tool.currentDirectory = folder.path;
        tool.outputFDs = {out, err};
        return tool.run(arguments);
    }

    // Standard output and standard error into one file, as `>o 2>&1` does.
    std::pair<int, std::string> runCombined(std::vector<std::string> arguments) {
        int fd = open("o");
        // A duplicate shares the file offset with fd, so the notice follows the command's output;
        // a second open would truncate the file and write from its start.
        int err = dup(fd);
        int status = run(std::move(arguments), fd, err);
        close(fd);
        close(err);
        return {status, readWhole(folder.path / "o")};
    }
};

} // namespace

TEST(KeltoMasking, MaskForcedIntoAFileEndsWithTheNoticeOnItsOwnLine) {
    MaskingHarness h;
    h.environment["ORRINDEL_MASK"] = "1";
    auto [status, output] = h.runCombined({"web", "sh", "-c", "printf %s \"$TOKEN\""});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, placeholder +
                          "\nkelto: concealed secret values in this output (ORRINDEL_MASK=1 is "
                          "set). Use --no-mask for raw output.\n");
}

TEST(KeltoMasking, AgentReadingThroughAPipeAndNoMask) {
    MaskingHarness h;
    h.environment["CLAUDECODE"] = "1";
    int ends[2];
    // O_CLOEXEC keeps stray copies of the write end out of the started command, where they could
    // delay end of file.
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    std::string piped;
    // Reads while the command runs: a pipe holds a limited amount, and a writer with more to say
    // would block until someone empties it.
    std::thread reader([&] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(ends[0], buffer, sizeof buffer)) > 0)
            piped.append(buffer, static_cast<std::size_t>(n));
    });
    int err = h.open("err");
    EXPECT_EQ(h.run({"web", "sh", "-c", "echo \"$TOKEN\""}, ends[1], err), 0);
    // Has to come before the join, because the reader's loop ends when read returns 0, which needs
    // the write end closed.
    close(ends[1]);
    reader.join();
    close(ends[0]);
    close(err);
    EXPECT_EQ(piped, placeholder + "\n");
    EXPECT_EQ(readWhole(h.folder.path / "err"),
              "kelto: concealed secret values in this output (agent detected: CLAUDECODE). Use "
              "--no-mask for raw output.\n");

    // With --no-mask the command runs directly, so nothing reaches the captured file.
    auto [status, raw] = h.runCombined({"web", "--no-mask", "sh", "-c", "true"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(raw, "");
}

TEST(KeltoMasking, EncodedFormsAndBasicCredentialsAreMasked) {
    MaskingHarness h;
    h.environment["ORRINDEL_MASK"] = "1";
    using maskforms::HexDigits;
    // The secret has 16 bytes, so its base64 is 24 characters ending in "==", and 22 without the
    // padding. In the percent-encoded form the spaces become %20 and stay readable; just the
    // secret's part of it is replaced.
    std::vector<std::string> forms = {
        maskforms::base64(secret), maskforms::withoutPadding(maskforms::base64(secret)),
        maskforms::hex(secret, HexDigits::lower), maskforms::hex(secret, HexDigits::upper),
        maskforms::percentEncoded("a b " + secret, HexDigits::upper, false)};
    std::string script;
    for (const auto& form : forms)
        script += "echo '" + form + "'; ";
    // The two bytes "u:" shift the secret within base64's groups of three, so its own base64 text
    // doesn't occur here. The whole credential has to be recognised and replaced, user name
    // included.
    script += "echo 'Authorization: Basic " + maskforms::base64("u:" + secret) + "'";
    auto [status, output] = h.runCombined({"web", "sh", "-c", script});
    EXPECT_EQ(status, 0);
    for (const auto& form : forms)
        EXPECT_EQ(output.find(form), std::string::npos) << form;
    // "czNj" is the base64 of "s3c", the secret's first three bytes, so even a leftover beginning
    // of an encoded form fails the test.
    EXPECT_EQ(output.find("czNj"), std::string::npos);
    EXPECT_NE(output.find("Authorization: Basic " + placeholder + "\n"), std::string::npos);
    EXPECT_NE(output.find("a%20b%20" + placeholder), std::string::npos);
}

TEST(KeltoMasking, NulSeparatedEnvironmentIsMaskedAndBinaryPassesExactly) {
    MaskingHarness h;
    h.environment["ORRINDEL_MASK"] = "1";
    auto [status, output] = h.runCombined({"web", "sh", "-c", "env -0"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output.find(secret), std::string::npos);
    EXPECT_NE(output.find("TOKEN=" + placeholder), std::string::npos);

    // Two files this time, so that the binary bytes can be compared exactly without the notice
    // among them.
    int out = h.open("bin");
    int err = h.open("err");
    EXPECT_EQ(h.run({"web", "sh", "-c", "printf '\\377\\0b'"}, out, err), 0);
    close(out);
    close(err);
    EXPECT_EQ(readWhole(h.folder.path / "bin"), std::string("\377\0b", 3));
    EXPECT_EQ(readWhole(h.folder.path / "err"), "kelto: binary output on stdout, not masked\n");
}

TEST(KeltoMasking, RunFolderIsRemovedAfterACapturedRun) {
    MaskingHarness h;
    h.environment["ORRINDEL_MASK"] = "1";
    Secret key{.project = "web", .name = "KEY", .value = toBytes("file-secret-content")};
    key.metadata.kind = SecretKind::file;
    key.metadata.filename = "key.txt";
    h.store.addSecret(key);
    // $KEY holds the path of the file that kelto wrote for the secret, so cat prints the content
    // itself and that is what must be masked.
    auto [status, output] = h.runCombined({"web", "sh", "-c", "cat \"$KEY\"; echo"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output.find("file-secret-content"), std::string::npos);
    std::error_code ignored;
    // With an error code is_empty returns false on failure, so the folder must still exist and
    // hold nothing; a missing one fails the test too.
    EXPECT_TRUE(std::filesystem::is_empty(h.folder.path / "orrindel", ignored));
}
