/*
 * Encrypts and decrypts one message at a time with OpenSSL's EVP interface. seal and open both
 * check the lengths, have start build a keyed context that has taken in the associated data, then
 * run the body through update. They differ at the end: seal reads the tag out after finishing,
 * while open hands the tag in before finishing, which is when it is compared.
 */
#include "core/backup/ChaCha20Poly1305.h"

#include "core/backup/CryptoFailure.h"
#include "core/backup/OpenSslPtr.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace orrindel::chacha20poly1305 {
namespace {

// EVP update calls take an int length.
constexpr std::size_t chunk = std::size_t{1} << 30;

// The cipher is chosen first without a key, because the nonce length must be set before the nonce
// itself is loaded by the second init call.
ossl::CipherCtx start(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce,
                      std::span<const std::uint8_t> aad, int encrypt) {
    if (key.size() != keyLength || nonce.size() != nonceLength)
        throw CryptoFailure("AEAD key or nonce length");
    ossl::CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, nullptr, nullptr, encrypt) !=
            1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_IVLEN, static_cast<int>(nonceLength),
                            nullptr) != 1 ||
        EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data(), encrypt) != 1)
        throw CryptoFailure("AEAD init");
    // A null output marks these bytes as associated data, which is authenticated but not
    // encrypted. It has to go in before any of the body.
    while (!aad.empty()) {
        const std::size_t n = std::min(aad.size(), chunk);
        int written = 0;
        if (EVP_CipherUpdate(ctx.get(), nullptr, &written, aad.data(), static_cast<int>(n)) != 1)
            throw CryptoFailure("AEAD aad");
        aad = aad.subspan(n);
    }
    return ctx;
}

bool update(EVP_CIPHER_CTX* ctx, std::span<const std::uint8_t> in, std::uint8_t* out) {
    while (!in.empty()) {
        const std::size_t n = std::min(in.size(), chunk);
        int written = 0;
        if (EVP_CipherUpdate(ctx, out, &written, in.data(), static_cast<int>(n)) != 1 ||
            static_cast<std::size_t>(written) != n)
            return false;
        in = in.subspan(n);
        out += n;
    }
    return true;
}

} // namespace

void seal(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce,
          std::span<const std::uint8_t> aad, std::span<const std::uint8_t> plaintext,
          std::span<std::uint8_t> out) {
    if (out.size() != plaintext.size() + tagLength)
        throw CryptoFailure("AEAD output length");
    ossl::CipherCtx ctx = start(key, nonce, aad, 1);
    int finalLength = 0;
    // The order matters: the tag exists only after the final call, which itself adds no bytes. The
    // tag goes right behind the ciphertext.
    if (!update(ctx.get(), plaintext, out.data()) ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + plaintext.size(), &finalLength) != 1 ||
        finalLength != 0 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, static_cast<int>(tagLength),
                            out.data() + plaintext.size()) != 1)
        throw CryptoFailure("AEAD seal");
}

bool open(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce,
          std::span<const std::uint8_t> aad, std::span<const std::uint8_t> ciphertext,
          std::span<std::uint8_t> out) {
    // The first test keeps the subtraction from wrapping. An input of exactly 16 bytes is valid
    // and stands for an empty message.
    if (ciphertext.size() < tagLength || out.size() != ciphertext.size() - tagLength)
        throw CryptoFailure("AEAD input length");
    ossl::CipherCtx ctx = start(key, nonce, aad, 0);
    const auto body = ciphertext.first(out.size());
    std::uint8_t tag[tagLength];
    std::copy(ciphertext.end() - tagLength, ciphertext.end(), tag);
    int finalLength = 0;
    // Plaintext reaches out before the final call verifies the tag, so out must not be used until
    // this is true, and it is wiped below otherwise.
    const bool ok = update(ctx.get(), body, out.data()) &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG,
                                        static_cast<int>(tagLength), tag) == 1 &&
                    EVP_CipherFinal_ex(ctx.get(), out.data() + out.size(), &finalLength) == 1;
    if (!ok && !out.empty())
        OPENSSL_cleanse(out.data(), out.size());
    return ok;
}

} // namespace orrindel::chacha20poly1305
