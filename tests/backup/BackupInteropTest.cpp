// Backups against an independent reader: a Python implementation written from the file layout
// and RFC 9180 alone opens what the code seals, and the code opens what it seals.
#include "core/backup/BackupCrypto.h"
#include "core/backup/BackupError.h"
#include "tests/backup/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace orrindel;
using orrindel::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// Decomposed accents: both sides must derive from the NFC form.
const std::string password = "cafe\u0301 au lait, s'il vous pla\u00eet";

// The stream closes at the end of the statement, so the reader process finds the whole file.
void writeBytes(const fs::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

Bytes readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The reader's exit status; its own message goes to the test's standard error.
int runReader(const std::vector<std::string>& arguments) {
    // Single quotes keep spaces in paths together, but an argument must not contain a single quote
    // itself. The password does, and it reaches the reader through a file.
    std::string command = "python3 '" + std::string(ORRINDEL_BACKUP_READER) + "'";
    for (const auto& argument : arguments)
        command += " '" + argument + "'";
    const int status = std::system(command.c_str());
    // system returns a wait status, not an exit code. A reader ended by a signal gives -1, which
    // matches none of the expected results.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Bytes plaintext() {
    return toBytes(R"({"appVersion":"1.0","createdAt":"2026-12-14T09:00:00Z","macName":"m",)"
                   R"("records":[{"account":"API_KEY","generic":null,"label":null,)"
                   R"("service":"s","value":"c2VjcmV0"}]})");
}

} // namespace

TEST(BackupInterop, TheIndependentReaderAgreesWithThePublishedVectors) {
    // The reader has to prove itself on published vectors first; otherwise its agreement with the
    // code would say little.
    EXPECT_EQ(runReader({"vectors", std::string(ORRINDEL_VECTORS_DIR) +
                                        "/hpke-x25519-sha256-chacha20poly1305.json"}),
              0);
}

TEST(BackupInterop, TheIndependentReaderOpensWhatTheCodeSeals) {
    TempFolder dir;
    const auto record = BackupCrypto::makeKeyRecord(password, BackupCrypto::minRounds);
    // Empty content is sealed as well, the smallest case both sides must handle.
    for (const Bytes& content : {plaintext(), Bytes{}}) {
        writeBytes(dir / "sealed", BackupCrypto::seal(content, record));
        std::ofstream(dir / "password") << password;
        // Removes the previous round's output, so that it can't be taken for this round's. In the
        // first round there is nothing to remove, which is no error.
        fs::remove(dir / "opened");
        ASSERT_EQ(runReader({"open", (dir / "sealed").string(), (dir / "password").string(),
                             (dir / "opened").string()}),
                  0);
        EXPECT_EQ(readBytes(dir / "opened"), content);
    }
    // The reader is no pushover: another password is refused.
    std::ofstream(dir / "password", std::ios::trunc) << "another password entirely";
    // Expects exactly 1: a shell that can't find python3 gives 127 and must not pass for a
    // refusal. The sealed file is the one from the last round.
    EXPECT_EQ(runReader({"open", (dir / "sealed").string(), (dir / "password").string(),
                         (dir / "opened").string()}),
              1);
}

TEST(BackupInterop, TheCodeOpensWhatTheIndependentReaderSeals) {
    TempFolder dir;
    const auto record = BackupCrypto::makeKeyRecord(password, BackupCrypto::minRounds);
    // Sealing needs only this record, with its public key, salt and rounds; the reader gets no
    // password here.
    std::ofstream(dir / "record.json") << record.json();
    writeBytes(dir / "plaintext", plaintext());
    ASSERT_EQ(runReader({"seal", (dir / "record.json").string(), (dir / "plaintext").string(),
                         (dir / "sealed")}),
              0);
    const std::string sealed = (dir / "sealed").string();
    EXPECT_EQ(BackupCrypto::openFile(sealed, password), plaintext());
    // Reads the header without a password. The fields must match the record the reader was given.
    const BackupHeader header = BackupCrypto::readHeader(sealed);
    EXPECT_EQ(header.fingerprint, record.fingerprint);
    EXPECT_EQ(header.salt, record.salt);
    EXPECT_EQ(header.rounds, record.rounds);
    try {
        BackupCrypto::openFile(sealed, "another password entirely");
        ADD_FAILURE() << "opened with another password";
    } catch (const BackupError& e) {
        EXPECT_EQ(e.kind(), BackupError::Case::wrongPassword);
    }
}
