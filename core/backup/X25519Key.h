#pragma once

#include "core/backup/OpenSslPtr.h"
#include "core/backup/RandomSource.h"
#include "core/backup/SecureBytes.h"

#include <array>
#include <cstdint>
#include <span>

namespace orrindel {

using X25519PublicKey = std::array<std::uint8_t, 32>;

// An X25519 private key (RFC 7748). OpenSSL keeps the scalar and wipes it when the key is freed.
class X25519PrivateKey {
  public:
    static constexpr std::size_t length = 32;

    // The 32 bytes as the raw private key. Throws CryptoFailure.
    static X25519PrivateKey fromRaw(std::span<const std::uint8_t> raw);
    // 32 bytes from the source as the raw private key. Throws CryptoFailure.
    static X25519PrivateKey generate(const RandomSource& random);

    X25519PublicKey publicKey() const;
    // The Diffie-Hellman result with a peer's raw public key; an all-zero result (a small-order
    // peer key) is refused. Throws CryptoFailure.
    SecureBytes sharedSecret(std::span<const std::uint8_t> peerPublicKey) const;

  private:
    explicit X25519PrivateKey(ossl::Pkey key) : key_(std::move(key)) {}
    ossl::Pkey key_;
};

} // namespace orrindel
