/*
 * Pins the backup file format byte by byte, together with the error that each kind of broken file
 * gives. One key record, derived from a fixed password, is shared by the suite, and sealed() turns
 * a plaintext into a file with it. The tests then cut the file or change bytes at known offsets
 * and pass it to parse, which needs no password, or to open, which does. Later tests cover the
 * size limit, unusable key records, reading from disk and the sentences shown to users.
 */
#include "core/backup/BackupCrypto.h"
#include "core/backup/BackupError.h"
#include "core/backup/Hpke.h"

#include "tests/backup/BackupTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace orrindel;
using orrindel::testing::seededOptions;
using orrindel::testing::testRounds;
using Case = BackupError::Case;

namespace {

constexpr const char* password = "open sesame";

class BackupFileFormat : public ::testing::Test {
  protected:
    // Deriving the key takes 100,000 rounds, so it is done once for the suite. Tests that need a
    // faulty record change a copy of it.
    static void SetUpTestSuite() {
        record_ = new BackupKeyRecord(
            BackupCrypto::makeKeyRecord(password, testRounds, seededOptions(42)));
    }
    static void TearDownTestSuite() {
        delete record_;
        // Cleared so that nothing is left dangling if the suite is set up again in the same
        // process, as with --gtest_repeat.
        record_ = nullptr;
    }
    static const BackupKeyRecord& record() { return *record_; }

    // Uses a fixed seed, unlike the test of ephemeral keys below, which seals with the default
    // options.
    static Bytes sealed(const Bytes& plaintext) {
        return BackupCrypto::seal(plaintext, record(), seededOptions(7));
    }

    // The value returned after ADD_FAILURE merely satisfies the signature. A call that doesn't
    // throw fails the test even where notABackup was expected. Exceptions other than BackupError
    // escape and fail it too.
    template <typename F> static Case errorOf(F&& f) {
        try {
            f();
        } catch (const BackupError& e) {
            return e.kind();
        }
        ADD_FAILURE() << "no error";
        return Case::notABackup;
    }
    static Case openError(const Bytes& file) {
        return errorOf([&] { BackupCrypto::open(file, password); });
    }
    // Works without the password, so these errors come from the bytes of the file alone.
    static Case parseError(const Bytes& file) {
        return errorOf([&] { BackupCrypto::parse(file); });
    }

    static inline BackupKeyRecord* record_ = nullptr;
};

// A fresh folder for one test, removed with its contents when the object goes out of scope.
// Copying it would remove the folder twice.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orrindel-test-XXXXXX");
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// The stream is flushed and closed on return, so the file can be read straight away. Empty bytes
// still create the file.
void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST_F(BackupFileFormat, EmptySnapshotSealsTo129BytesAndOpens) {
    const Bytes file = sealed({});
    // 113 bytes come before the ciphertext, and an empty plaintext still has its 16-byte tag: 113
    // + 0 + 16 = 129.
    ASSERT_EQ(file.size(), 129u);
    EXPECT_EQ(BackupCrypto::open(file, password), Bytes{});
}

// In order: 15 bytes of magic, 2 of version, 32 of fingerprint, 2 of salt length, 16 of salt, 4 of
// rounds, 2 of key length and 32 of encapsulated key make 105. Then come 8 bytes of ciphertext
// length, up to 113, and the ciphertext with its tag. Numbers are big-endian, so 100,000 rounds
// are 00 01 86 a0.
TEST_F(BackupFileFormat, ExactLayout) {
    const Bytes plaintext = toBytes("{\"records\":[]}");
    const Bytes file = sealed(plaintext);
    ASSERT_EQ(file.size(), 113 + plaintext.size() + 16);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 15), toBytes("ORRINDEL-BACKUP"));
    EXPECT_EQ(Bytes(file.begin() + 15, file.begin() + 17), (Bytes{0, 1}));
    EXPECT_EQ(Bytes(file.begin() + 17, file.begin() + 49), record().fingerprint);
    EXPECT_EQ(Bytes(file.begin() + 49, file.begin() + 51), (Bytes{0, 16}));
    EXPECT_EQ(Bytes(file.begin() + 51, file.begin() + 67), record().salt);
    EXPECT_EQ(Bytes(file.begin() + 67, file.begin() + 71), (Bytes{0x00, 0x01, 0x86, 0xa0}));
    EXPECT_EQ(Bytes(file.begin() + 71, file.begin() + 73), (Bytes{0, 32}));
    // The length counts the tag as well: 14 bytes of plaintext give 30. The cast to one byte below
    // holds while that sum stays under 256.
    const Bytes length(file.begin() + 105, file.begin() + 113);
    EXPECT_EQ(length,
              (Bytes{0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(plaintext.size() + 16)}));

    const BackupHeader header = BackupCrypto::parse(file);
    EXPECT_EQ(header.fingerprint, record().fingerprint);
    EXPECT_EQ(header.salt, record().salt);
    EXPECT_EQ(header.rounds, testRounds);
    EXPECT_EQ(header.encapsulatedKey, Bytes(file.begin() + 73, file.begin() + 105));
    // headerBytes stops before the length field, since these 105 bytes are what the encryption
    // authenticates.
    EXPECT_EQ(header.headerBytes, Bytes(file.begin(), file.begin() + 105));
    EXPECT_EQ(header.ciphertext, Bytes(file.begin() + 113, file.end()));
    EXPECT_EQ(BackupCrypto::open(file, password), plaintext);
}

// Opened with plain HPKE, outside the backup code: the info is "Orrindel backup v1", the
// authenticated data is exactly the 105 header bytes, and the message is the context's first.
TEST_F(BackupFileFormat, CiphertextIsHpkeOverTheHeaderBytes) {
    const Bytes plaintext = toBytes("snapshot json");
    const Bytes file = sealed(plaintext);
    const auto key = BackupCrypto::deriveKey(password, record().salt, record().rounds);
    const Bytes enc(file.begin() + 73, file.begin() + 105);
    const Bytes ciphertext(file.begin() + 113, file.end());
    // Builds a new context for each attempt. An HPKE context counts its messages, so after a
    // successful open it would expect the second message and refuse this one.
    auto recipient = [&](std::string_view info) {
        return hpke::setupBaseRecipient(enc, key, toBytes(std::string(info)));
    };
    const auto opened =
        recipient("Orrindel backup v1").open(Bytes(file.begin(), file.begin() + 105), ciphertext);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, plaintext);
    // The three refusals show that the length field isn't part of the authenticated data, that the
    // header can't be left out, and that the info string is bound to the key.
    EXPECT_FALSE(
        recipient("Orrindel backup v1").open(Bytes(file.begin(), file.begin() + 113), ciphertext));
    EXPECT_FALSE(recipient("Orrindel backup v1").open({}, ciphertext));
    EXPECT_FALSE(
        recipient("Orrindel backup v2").open(Bytes(file.begin(), file.begin() + 105), ciphertext));
}

TEST_F(BackupFileFormat, EachFileHasItsOwnEphemeralKey) {
    // Same record and same plaintext, so a difference can come only from the key made for each
    // seal.
    const Bytes a = BackupCrypto::seal({}, record());
    const Bytes b = BackupCrypto::seal({}, record());
    EXPECT_NE(BackupCrypto::parse(a).encapsulatedKey, BackupCrypto::parse(b).encapsulatedKey);
}

TEST_F(BackupFileFormat, ChangedKeyFieldsSayWrongPasswordChangedSealSaysDamaged) {
    const Bytes file = sealed(toBytes("secret values"));
    struct Flip {
        std::size_t offset;
        Case expected;
    };
    // Fingerprint, salt and rounds decide whether the key derived from the password matches, so a
    // change there looks like a wrong password. The other fields are used after that match, so a
    // change there shows up as damage. Offset 70 is the lowest byte of the rounds: a0 becomes a1,
    // which is 100,001 and still allowed. A value out of range would be reported as damaged
    // instead.
    const Flip flips[] = {
        {17, Case::wrongPassword}, {48, Case::wrongPassword},        // fingerprint
        {51, Case::wrongPassword}, {66, Case::wrongPassword},        // salt
        {70, Case::wrongPassword},                                   // rounds, still in range
        {73, Case::damaged},       {104, Case::damaged},             // encapsulated key
        {113, Case::damaged},      {file.size() - 1, Case::damaged}, // ciphertext and tag
    };
    for (const Flip& f : flips) {
        Bytes changed = file;
        // Flips a single bit in a fresh copy, so the changes don't add up from row to row.
        changed[f.offset] ^= 0x01;
        EXPECT_EQ(openError(changed), f.expected) << "offset " << f.offset;
        // Opens the file again to check the sentence. Should nothing be thrown, the comparison
        // above has already failed.
        try {
            BackupCrypto::open(changed, password);
        } catch (const BackupError& e) {
            EXPECT_STREQ(e.what(), f.expected == Case::wrongPassword
                                       ? "That password doesn't open this backup."
                                       : "This backup is damaged or incomplete, so it can't be "
                                         "opened.")
                << "offset " << f.offset;
        }
    }
    EXPECT_EQ(errorOf([&] { BackupCrypto::open(file, "open sesame!"); }), Case::wrongPassword);
}

TEST_F(BackupFileFormat, FileOfAnotherKeyIsWrongPassword) {
    const auto other = BackupCrypto::makeKeyRecord("another", testRounds, seededOptions(43));
    // The file is intact but carries the fingerprint of another key, so the answer is the same as
    // for a mistyped password.
    EXPECT_EQ(openError(BackupCrypto::seal({}, other)), Case::wrongPassword);
}

TEST_F(BackupFileFormat, HeaderRefusals) {
    const Bytes file = sealed(toBytes("x"));
    // Overwrites bytes in place and keeps the size, so a row changes one field and nothing moves.
    // The offset plus the new bytes must stay inside the file.
    auto with = [&](std::size_t offset, Bytes bytes) {
        Bytes changed = file;
        std::copy(bytes.begin(), bytes.end(), changed.begin() + static_cast<long>(offset));
        return changed;
    };
    Bytes trailing = file;
    trailing.push_back(0);
    Bytes lengthPlus = file, lengthMinus = file;
    // Byte 112 is the lowest of the length field. It holds 17 here, one byte of plaintext plus the
    // tag, so adding or taking one doesn't carry into the next byte.
    lengthPlus[112] += 1;
    lengthMinus[112] -= 1;
    struct Row {
        const char* what;
        Bytes bytes;
        Case expected;
    };
    // A file without the full magic isn't a backup, and from the magic on a fault counts as
    // damage. Newer versions are the exception. 256 is written 1, 0 and would pass as version 1 if
    // the bytes were read in the wrong order. The two rounds rows lie one step outside the range
    // of 100,000 to 10,000,000.
    const Row rows[] = {
        {"14 bytes", Bytes(file.begin(), file.begin() + 14), Case::notABackup},
        {"first byte", with(0, {'o'}), Case::notABackup},
        {"empty", {}, Case::notABackup},
        {"magic alone", Bytes(file.begin(), file.begin() + 15), Case::damaged},
        {"version 0", with(15, {0, 0}), Case::damaged},
        {"version 2", with(15, {0, 2}), Case::unsupportedVersion},
        {"version 256", with(15, {1, 0}), Case::unsupportedVersion},
        {"salt length 32", with(49, {0, 32}), Case::damaged},
        {"rounds 99,999", with(67, {0x00, 0x01, 0x86, 0x9f}), Case::damaged},
        {"rounds 10,000,001", with(67, {0x00, 0x98, 0x96, 0x81}), Case::damaged},
        {"key length 33", with(71, {0, 33}), Case::damaged},
        {"length + 1", lengthPlus, Case::damaged},
        {"length - 1", lengthMinus, Case::damaged},
        {"trailing byte", trailing, Case::damaged},
        {"tag cut", Bytes(file.begin(), file.end() - 1), Case::damaged},
    };
    for (const Row& row : rows)
        EXPECT_EQ(parseError(row.bytes), row.expected) << row.what;
    // Every truncation from the magic on is damaged.
    for (std::size_t n = 15; n < file.size(); ++n)
        ASSERT_EQ(parseError(Bytes(file.begin(), file.begin() + static_cast<long>(n))),
                  Case::damaged)
            << n;
    // A ciphertext shorter than a tag, with a length that agrees.
    Bytes shortCipher(file.begin(), file.begin() + 113 + 15);
    // The slice is 128 bytes long, and 15 matches what follows offset 113. The length check
    // therefore passes, and the file is refused because a tag alone takes 16 bytes.
    shortCipher[112] = 15;
    EXPECT_EQ(parseError(shortCipher), Case::damaged);
}

TEST_F(BackupFileFormat, SizeLimit) {
    const Bytes file = sealed(toBytes("abc"));
    BackupCrypto::Options options;
    // The limit is inclusive. "abc" seals to 113 + 3 + 16 = 132 bytes, which pass at a limit of
    // 132 and fail at 131.
    options.sizeLimit = file.size();
    EXPECT_NO_THROW(BackupCrypto::parse(file, options));
    options.sizeLimit = file.size() - 1;
    EXPECT_EQ(errorOf([&] { BackupCrypto::parse(file, options); }), Case::tooLarge);
    EXPECT_EQ(errorOf([&] { BackupCrypto::open(file, password, options); }), Case::tooLarge);
}

TEST_F(BackupFileFormat, SealRefusesABadRecord) {
    auto bad = record();
    // Each copy breaks one thing: the fingerprint no longer fits the public key, the key is a byte
    // short, the salt a byte long, or the rounds are one below the minimum. seal must notice
    // before it produces a file.
    bad.fingerprint[0] ^= 1;
    auto shortKey = record();
    shortKey.publicKey.pop_back();
    auto badSalt = record();
    badSalt.salt.push_back(0);
    auto badRounds = record();
    badRounds.rounds = 99'999;
    for (const auto& r : {bad, shortKey, badSalt, badRounds})
        EXPECT_EQ(errorOf([&] { BackupCrypto::seal({}, r); }), Case::invalidParameters);
    // A small-order public key that matches its fingerprint cannot be a recipient.
    auto smallOrder = record();
    smallOrder.publicKey = Bytes(32, 0);
    // The fingerprint is recomputed so that the record passes the checks above. The refusal then
    // comes from the encryption itself, hence damaged and not invalidParameters.
    smallOrder.fingerprint = BackupCrypto::fingerprint(X25519PublicKey{});
    EXPECT_EQ(errorOf([&] { BackupCrypto::seal({}, smallOrder); }), Case::damaged);
}

TEST_F(BackupFileFormat, ReadFile) {
    TempDir dir;
    const Bytes file = sealed(toBytes("payload"));
    writeFile(dir / "b.orrindel-backup", file);
    EXPECT_EQ(BackupCrypto::readFile(dir / "b.orrindel-backup"), file);
    EXPECT_EQ(BackupCrypto::readHeader(dir / "b.orrindel-backup"), BackupCrypto::parse(file));
    EXPECT_EQ(BackupCrypto::openFile(dir / "b.orrindel-backup", password), toBytes("payload"));

    BackupCrypto::Options options;
    options.sizeLimit = file.size();
    EXPECT_EQ(BackupCrypto::readFile(dir / "b.orrindel-backup", options), file);
    options.sizeLimit = file.size() - 1;
    EXPECT_EQ(errorOf([&] { BackupCrypto::readFile(dir / "b.orrindel-backup", options); }),
              Case::tooLarge);

    // A path that can't be opened is unreadable, while a folder or a pipe is there but isn't a
    // backup.
    EXPECT_EQ(errorOf([&] { BackupCrypto::readFile(dir / "missing"); }), Case::unreadable);
    std::filesystem::create_directory(dir / "folder");
    EXPECT_EQ(errorOf([&] { BackupCrypto::readFile(dir / "folder"); }), Case::notABackup);
    // The pipe has no writer, so an ordinary blocking open for reading would hang the test.
    // readFile has to recognize it without waiting.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(errorOf([&] { BackupCrypto::readFile(dir / "pipe"); }), Case::notABackup);
    // readFile returns bytes without judging them, so an empty file is fine there. It is refused
    // once readHeader looks for the magic.
    writeFile(dir / "empty", {});
    EXPECT_EQ(BackupCrypto::readFile(dir / "empty"), Bytes{});
    EXPECT_EQ(errorOf([&] { BackupCrypto::readHeader(dir / "empty"); }), Case::notABackup);
}

TEST_F(BackupFileFormat, ReadFileAtTheDefaultLimit) {
    TempDir dir;
    // Sparse files: no disk space is used.
    std::filesystem::path over = dir / "over";
    // resize_file needs an existing file, so an empty one is created first.
    writeFile(over, {});
    std::filesystem::resize_file(over, BackupCrypto::maxBackupBytes + 1);
    EXPECT_EQ(errorOf([&] { BackupCrypto::readFile(over); }), Case::tooLarge);
    std::filesystem::path exact = dir / "exact";
    writeFile(exact, {});
    std::filesystem::resize_file(exact, BackupCrypto::maxBackupBytes);
    // The limit itself is still allowed, and this reads that many bytes into memory.
    EXPECT_EQ(BackupCrypto::readFile(exact).size(), BackupCrypto::maxBackupBytes);
}

// Needs no key, so it runs outside the fixture. The sentences are compared word for word, so a
// change of wording has to be made here too. Those for tooManyItems and notRestorable are checked
// in the compare tests.
TEST(BackupError_Messages, UserSentences) {
    EXPECT_STREQ(BackupError(Case::wrongPassword).what(),
                 "That password doesn't open this backup.");
    EXPECT_STREQ(BackupError(Case::damaged).what(),
                 "This backup is damaged or incomplete, so it can't be opened.");
    EXPECT_STREQ(BackupError(Case::unsupportedVersion).what(),
                 "This backup was made by a newer Orrindel.");
    EXPECT_STREQ(BackupError(Case::tooLarge).what(),
                 "This file is too large to be an Orrindel backup.");
    EXPECT_STREQ(BackupError(Case::notABackup).what(), "This file isn't an Orrindel backup.");
    EXPECT_STREQ(BackupError(Case::unreadable).what(), "Orrindel couldn't read this file.");
    EXPECT_STREQ(BackupError(Case::sealFailed).what(),
                 "Orrindel couldn't encrypt the backup. Nothing was written.");
}
