/*
 * Damages one sealed backup in random ways and checks how the parser and the opener react. The
 * sealed file is built once and stays unchanged; each round alters a copy, parses it and checks
 * the header against the raw bytes. A limited number of the files that still parse go on to a full
 * open, which must be refused. Both stages may fail only with particular kinds of BackupError.
 */
#include "core/backup/BackupCrypto.h"
#include "core/backup/BackupError.h"

#include "tests/backup/BackupTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace orrindel;
using orrindel::testing::seededOptions;
using orrindel::testing::testRounds;

namespace {

// One random change: flip bits, overwrite, insert, delete, truncate or extend.
Bytes mutate(Bytes bytes, std::mt19937& rng) {
    // The upper bound n is included, so pick(3) yields 0 to 3. An index therefore needs size() -
    // 1, which would wrap on empty bytes; that is why the cases below test for empty first.
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n)(rng);
    };
    const int changes = 1 + static_cast<int>(pick(3));
    for (int i = 0; i < changes; ++i) {
        switch (pick(5)) {
        case 0:
            if (!bytes.empty())
                bytes[pick(bytes.size() - 1)] ^= static_cast<std::uint8_t>(1u << pick(7));
            break;
        case 1:
            if (!bytes.empty())
                bytes[pick(bytes.size() - 1)] = static_cast<std::uint8_t>(rng());
            break;
        case 2:
            // pick(size()) may land on end(), so this can append, and it also works on empty
            // bytes.
            bytes.insert(bytes.begin() + static_cast<long>(pick(bytes.size())),
                         static_cast<std::uint8_t>(rng()));
            break;
        case 3:
            if (!bytes.empty())
                bytes.erase(bytes.begin() + static_cast<long>(pick(bytes.size() - 1)));
            break;
        case 4:
            // The new size is at most the old one: this can empty the file or leave it as it was.
            bytes.resize(pick(bytes.size()));
            break;
        default:
            for (std::size_t n = pick(40); n > 0; --n)
                bytes.push_back(static_cast<std::uint8_t>(rng()));
        }
    }
    return bytes;
}

} // namespace

// Random changes to a valid file never crash the parser, never read outside the input (run this
// under AddressSanitizer), and never open to anything but the original plaintext.
TEST(BackupFile_Fuzz, MutatedFilesAreRefusedOrParsedConsistently) {
    constexpr const char* password = "fuzz";
    const auto record = BackupCrypto::makeKeyRecord(password, testRounds, seededOptions(5));
    const Bytes plaintext = toBytes(R"({"appVersion":"1","records":[]})");
    const Bytes file = BackupCrypto::seal(plaintext, record, seededOptions(6));
    // A fixed seed keeps the run repeatable with the same standard library.
    std::mt19937 rng(20261214);

    int parsed = 0, opened = 0;
    for (int i = 0; i < 20'000; ++i) {
        const Bytes mutated = mutate(file, rng);
        try {
            const BackupHeader header = BackupCrypto::parse(mutated);
            ++parsed;
            // The ciphertext is whatever follows the fixed part, so a 113-byte file has an empty
            // one.
            ASSERT_EQ(mutated.size(), 113 + header.ciphertext.size());
            ASSERT_EQ(header.headerBytes, Bytes(mutated.begin(), mutated.begin() + 105));
            // Opening derives a key, which is slow: only a bounded number of files are opened.
            if (opened < 40 && mutated != file) {
                // Changes can cancel out or overwrite a byte with its own value, hence the
                // comparison with the original before this point.
                ++opened;
                try {
                    const Bytes out = BackupCrypto::open(mutated, password);
                    ADD_FAILURE() << "a changed file opened, mutation " << i;
                    (void)out;
                } catch (const BackupError& e) {
                    EXPECT_TRUE(e.kind() == BackupError::Case::damaged ||
                                e.kind() == BackupError::Case::wrongPassword)
                        << e.what();
                }
            }
        } catch (const BackupError& e) {
            using C = BackupError::Case;
            // Errors from open are caught further in, so only refusals by parse arrive here.
            ASSERT_TRUE(e.kind() == C::notABackup || e.kind() == C::damaged ||
                        e.kind() == C::unsupportedVersion)
                << e.what();
        }
    }
    // If no mutation parsed, the size and header checks would never have run.
    EXPECT_GT(parsed, 0);
}
