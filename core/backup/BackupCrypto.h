#pragma once

#include "core/backup/BackupHeader.h"
#include "core/backup/BackupKeyRecord.h"
#include "core/backup/RandomSource.h"
#include "core/backup/X25519Key.h"
#include "core/store/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// Backup keys and backup files. Every operation throws BackupError, keeps no state and may run
// on any thread.
namespace orrindel::BackupCrypto {

inline constexpr std::uint32_t defaultRounds = 600'000;
inline constexpr std::uint32_t minRounds = 100'000;
inline constexpr std::uint32_t maxRounds = 10'000'000;
inline constexpr std::size_t saltLength = 16;
inline constexpr std::size_t derivedKeyLength = 32;

inline constexpr std::string_view magic = "ORRINDEL-BACKUP";
inline constexpr std::uint16_t version = 1;
inline constexpr std::string_view info = "Orrindel backup v1";
inline constexpr std::size_t maxBackupBytes = 268'435'456;
// Magic through encapsulated key: the authenticated header.
inline constexpr std::size_t headerLength = 105;
// The header and the 8-byte ciphertext length.
inline constexpr std::size_t prefixLength = 113;
inline constexpr std::size_t tagLength = 16;

// What a caller may bind for one operation.
struct Options {
    // Called once by every derivation that passes the parameter checks.
    std::function<void()> keyDerivationObserver;
    // Largest backup that parse and readFile accept.
    std::size_t sizeLimit = maxBackupBytes;
    // Salts of new key records and the ephemeral key of each sealed file.
    RandomSource random = systemRandom();
};

X25519PrivateKey deriveKey(std::string_view password, std::span<const std::uint8_t> salt,
                           std::uint32_t rounds, const Options& options = {});
BackupKeyRecord makeKeyRecord(std::string_view password, std::uint32_t rounds,
                              const Options& options = {});
// SHA-256 of the raw public key.
Bytes fingerprint(const X25519PublicKey& publicKey);
// True when the password derives the key the record was made from.
bool isPasswordFor(const BackupKeyRecord& record, std::string_view password,
                   const Options& options = {});

Bytes seal(std::span<const std::uint8_t> plaintext, const BackupKeyRecord& record,
           const Options& options = {});
BackupHeader parse(std::span<const std::uint8_t> bytes, const Options& options = {});
Bytes open(std::span<const std::uint8_t> bytes, std::string_view password,
           const Options& options = {});

Bytes readFile(const std::string& path, const Options& options = {});
BackupHeader readHeader(const std::string& path, const Options& options = {});
Bytes openFile(const std::string& path, std::string_view password, const Options& options = {});

} // namespace orrindel::BackupCrypto
