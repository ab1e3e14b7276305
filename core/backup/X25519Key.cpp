/*
 * Wraps OpenSSL's X25519 operations: a private key is built from raw bytes, given or random, and
 * then yields its public key or a shared secret with a peer. Lengths are checked before OpenSSL
 * sees the input, and failures throw CryptoFailure.
 */
#include "core/backup/X25519Key.h"

#include "core/backup/CryptoFailure.h"

#include <openssl/crypto.h>

namespace orrindel {

X25519PrivateKey X25519PrivateKey::fromRaw(std::span<const std::uint8_t> raw) {
    if (raw.size() != length)
        throw CryptoFailure("X25519 private key length");
    ossl::Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, raw.data(), raw.size()));
    if (!key)
        throw CryptoFailure("X25519 private key");
    return X25519PrivateKey(std::move(key));
}

// The raw bytes sit in a SecureBytes, so this copy is wiped once fromRaw has handed them to
// OpenSSL, or if either call throws.
X25519PrivateKey X25519PrivateKey::generate(const RandomSource& random) {
    SecureBytes raw(length);
    random(raw.span());
    return fromRaw(raw.span());
}

X25519PublicKey X25519PrivateKey::publicKey() const {
    X25519PublicKey out{};
    std::size_t size = out.size();
    // size goes in as the buffer's capacity and comes back as the number of bytes written, so both
    // are checked.
    if (EVP_PKEY_get_raw_public_key(key_.get(), out.data(), &size) != 1 || size != out.size())
        throw CryptoFailure("X25519 public key");
    return out;
}

SecureBytes X25519PrivateKey::sharedSecret(std::span<const std::uint8_t> peerPublicKey) const {
    if (peerPublicKey.size() != length)
        throw CryptoFailure("X25519 public key length");
    ossl::Pkey peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peerPublicKey.data(),
                                                peerPublicKey.size()));
    if (!peer)
        throw CryptoFailure("X25519 public key");
    ossl::PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 ||
        EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1)
        throw CryptoFailure("X25519 derive");
    SecureBytes out(length);
    std::size_t size = out.size();
    if (EVP_PKEY_derive(ctx.get(), out.data(), &size) != 1 || size != length)
        throw CryptoFailure("X25519 derive");
    unsigned char any = 0;
    for (std::size_t i = 0; i < length; ++i)
        any |= out[i];
    // The loop ORs all 32 bytes without stopping early, so its running time does not reveal where
    // the first nonzero byte is. The result is 0 only if every byte is 0.
    if (any == 0)
        throw CryptoFailure("X25519 small-order key");
    return out;
}

} // namespace orrindel
