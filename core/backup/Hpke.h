#pragma once

#include "core/backup/SecureBytes.h"
#include "core/backup/X25519Key.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// HPKE (RFC 9180) base mode with one suite: DHKEM(X25519, HKDF-SHA256), HKDF-SHA256,
// ChaCha20-Poly1305. OpenSSL 3.0 has no HPKE call, so it is built here on its primitives.
namespace orrindel::hpke {

inline constexpr std::uint16_t kemId = 0x0020;
inline constexpr std::uint16_t kdfId = 0x0001;
inline constexpr std::uint16_t aeadId = 0x0003;
inline constexpr std::size_t encapsulatedKeyLength = 32;

using Bytes = std::vector<std::uint8_t>;

// The values of the key schedule (RFC 9180, 5.1) for the base mode.
struct KeySchedule {
    Bytes keyScheduleContext;
    SecureBytes secret;
    SecureBytes key;
    SecureBytes baseNonce;
    SecureBytes exporterSecret;
};

struct Encapsulation {
    SecureBytes sharedSecret;
    X25519PublicKey encapsulatedKey;
};

// DeriveKeyPair of the KEM (RFC 9180, 7.1.3): the private key made from input keying material.
X25519PrivateKey deriveKeyPair(std::span<const std::uint8_t> ikm);
SecureBytes deriveKeyPairRaw(std::span<const std::uint8_t> ikm);
// Encap with the given ephemeral key, and Decap.
Encapsulation encapsulate(std::span<const std::uint8_t> recipientPublicKey,
                          const X25519PrivateKey& ephemeral);
SecureBytes decapsulate(std::span<const std::uint8_t> encapsulatedKey,
                        const X25519PrivateKey& recipient);
KeySchedule keySchedule(std::span<const std::uint8_t> sharedSecret,
                        std::span<const std::uint8_t> info);

// An encryption context: messages are sealed or opened in order, each with the next nonce.
class Context {
  public:
    explicit Context(KeySchedule schedule);

    // Ciphertext (plaintext.size() + 16 bytes) into `out`. Throws CryptoFailure.
    void seal(std::span<const std::uint8_t> aad, std::span<const std::uint8_t> plaintext,
              std::span<std::uint8_t> out);
    Bytes seal(std::span<const std::uint8_t> aad, std::span<const std::uint8_t> plaintext);
    // Absent when the ciphertext does not authenticate; the sequence then stays where it was.
    std::optional<Bytes> open(std::span<const std::uint8_t> aad,
                              std::span<const std::uint8_t> ciphertext);
    SecureBytes exportSecret(std::span<const std::uint8_t> exporterContext,
                             std::size_t length) const;

    const SecureBytes& key() const { return key_; }
    const SecureBytes& baseNonce() const { return baseNonce_; }
    const SecureBytes& exporterSecret() const { return exporterSecret_; }

  private:
    SecureBytes nextNonce() const;
    void advance();

    SecureBytes key_;
    SecureBytes baseNonce_;
    SecureBytes exporterSecret_;
    std::uint64_t sequence_ = 0;
};

struct Sender {
    X25519PublicKey encapsulatedKey;
    Context context;
};

// SetupBaseS with the ephemeral key given: a fresh random one in normal use, a fixed one where a
// published vector is checked. Throws CryptoFailure (for example for a small-order recipient key).
Sender setupBaseSender(std::span<const std::uint8_t> recipientPublicKey,
                       std::span<const std::uint8_t> info, const X25519PrivateKey& ephemeral);
Context setupBaseRecipient(std::span<const std::uint8_t> encapsulatedKey,
                           const X25519PrivateKey& recipient, std::span<const std::uint8_t> info);

} // namespace orrindel::hpke
