/*
 * Derives key material with HKDF-SHA256 in two steps: extract condenses its input into a 32-byte
 * key with HMAC, and expand stretches such a key to the requested length through OpenSSL's KDF in
 * expand-only mode. The result of extract is what expand takes as prk. Both return their output in
 * SecureBytes.
 */
#include "core/backup/Hkdf.h"

#include "core/backup/CryptoFailure.h"
#include "core/backup/OpenSslPtr.h"

#include <openssl/core_names.h>
#include <openssl/hmac.h>
#include <openssl/params.h>

#include <array>
#include <climits>

namespace orrindel::hkdf {
namespace {

SecureBytes expandOnly(std::span<const std::uint8_t> key, std::span<const std::uint8_t> info,
                       std::size_t length) {
    ossl::KdfCtx ctx = ossl::kdfContext(OSSL_KDF_NAME_HKDF);
    if (!ctx)
        throw CryptoFailure("HKDF unavailable");
    // Gives an empty key a non-null address; the length passed with it is still zero.
    static const std::uint8_t none = 0;
    char digest[] = "SHA256";
    // Room for mode, digest, key, the optional info and the end marker, so another parameter needs
    // a larger array. The entries point at the locals and at the caller's bytes, which must stay
    // alive until the derive call.
    OSSL_PARAM params[5];
    std::size_t n = 0;
    int mode = EVP_KDF_HKDF_MODE_EXPAND_ONLY;
    params[n++] = OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &mode);
    params[n++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    params[n++] = OSSL_PARAM_construct_octet_string(
        OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(key.empty() ? &none : key.data()),
        key.size());
    if (!info.empty())
        params[n++] = OSSL_PARAM_construct_octet_string(
            OSSL_KDF_PARAM_INFO, const_cast<std::uint8_t*>(info.data()), info.size());
    params[n] = OSSL_PARAM_construct_end();
    SecureBytes out(length);
    if (EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1)
        throw CryptoFailure("HKDF failed");
    return out;
}

} // namespace

// HMAC with the salt as its key. Not OpenSSL's HKDF: it frees its copy of the salt without wiping
// it, and HPKE passes the shared secret as the salt.
SecureBytes extract(std::span<const std::uint8_t> salt, std::span<const std::uint8_t> ikm) {
    // An absent salt is a string of hash-length zeros (RFC 5869, 2.2).
    static const std::array<std::uint8_t, hashLength> zeros{};
    static const std::uint8_t none = 0;
    const auto key = salt.empty() ? std::span<const std::uint8_t>(zeros) : salt;
    // HMAC takes the key length as an int, so a larger size would be cut by the cast below.
    if (key.size() > INT_MAX)
        throw CryptoFailure("HKDF salt length");
    SecureBytes prk(hashLength);
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              ikm.empty() ? &none : ikm.data(), ikm.size(), prk.data(), &length) ||
        length != hashLength)
        throw CryptoFailure("HKDF extract failed");
    return prk;
}

SecureBytes expand(std::span<const std::uint8_t> prk, std::span<const std::uint8_t> info,
                   std::size_t length) {
    // HKDF numbers its 32-byte blocks with a single byte starting at 1, which limits the output to
    // 255 * 32 = 8160 bytes.
    if (length == 0 || length > 255 * hashLength)
        throw CryptoFailure("HKDF length");
    return expandOnly(prk, info, length);
}

} // namespace orrindel::hkdf
