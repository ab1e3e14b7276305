#include "core/backup/Hkdf.h"

#include "core/backup/CryptoFailure.h"
#include "core/backup/OpenSslPtr.h"

#include <openssl/core_names.h>
#include <openssl/params.h>

#include <array>

namespace orrindel::hkdf {
namespace {

SecureBytes derive(int mode, std::span<const std::uint8_t> key,
                   std::span<const std::uint8_t> saltOrNone, std::span<const std::uint8_t> info,
                   std::size_t length) {
    ossl::KdfCtx ctx = ossl::kdfContext(OSSL_KDF_NAME_HKDF);
    if (!ctx)
        throw CryptoFailure("HKDF unavailable");
    static const std::uint8_t none = 0;
    char digest[] = "SHA256";
    OSSL_PARAM params[6];
    std::size_t n = 0;
    params[n++] = OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &mode);
    params[n++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    params[n++] = OSSL_PARAM_construct_octet_string(
        OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(key.empty() ? &none : key.data()),
        key.size());
    if (!saltOrNone.empty())
        params[n++] = OSSL_PARAM_construct_octet_string(
            OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(saltOrNone.data()), saltOrNone.size());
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

SecureBytes extract(std::span<const std::uint8_t> salt, std::span<const std::uint8_t> ikm) {
    // An absent salt is a string of hash-length zeros (RFC 5869, 2.2).
    static const std::array<std::uint8_t, hashLength> zeros{};
    return derive(EVP_KDF_HKDF_MODE_EXTRACT_ONLY, ikm,
                  salt.empty() ? std::span<const std::uint8_t>(zeros) : salt, {}, hashLength);
}

SecureBytes expand(std::span<const std::uint8_t> prk, std::span<const std::uint8_t> info,
                   std::size_t length) {
    if (length == 0 || length > 255 * hashLength)
        throw CryptoFailure("HKDF length");
    return derive(EVP_KDF_HKDF_MODE_EXPAND_ONLY, prk, {}, info, length);
}

} // namespace orrindel::hkdf
