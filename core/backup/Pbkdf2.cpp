/*
 * Derives key bytes from a password and salt through OpenSSL's KDF interface, handing over the
 * inputs as a parameter array. Bad arguments and OpenSSL failures surface as CryptoFailure, never
 * as a short or empty result.
 */
#include "core/backup/Pbkdf2.h"

#include "core/backup/CryptoFailure.h"
#include "core/backup/OpenSslPtr.h"

#include <openssl/core_names.h>
#include <openssl/params.h>

namespace orrindel {

SecureBytes pbkdf2HmacSha256(std::span<const std::uint8_t> password,
                             std::span<const std::uint8_t> salt, std::uint32_t iterations,
                             std::size_t length) {
    if (iterations == 0 || length == 0)
        throw CryptoFailure("PBKDF2 parameters");
    ossl::KdfCtx ctx = ossl::kdfContext(OSSL_KDF_NAME_PBKDF2);
    if (!ctx)
        throw CryptoFailure("PBKDF2 unavailable");
    // OpenSSL wants a pointer even for empty inputs.
    static const std::uint8_t none = 0;
    int pkcs5Mode = 1; // no SP 800-132 minimums: the callers decide what they accept
    // The parameter array stores pointers, not values, so iter, digest and pkcs5Mode must stay
    // alive until EVP_KDF_derive returns. The count is widened because the parameter is built from
    // a 64-bit variable.
    std::uint64_t iter = iterations;
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string(
            OSSL_KDF_PARAM_PASSWORD,
            const_cast<std::uint8_t*>(password.empty() ? &none : password.data()), password.size()),
        OSSL_PARAM_construct_octet_string(
            OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(salt.empty() ? &none : salt.data()),
            salt.size()),
        OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_ITER, &iter),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &pkcs5Mode),
        OSSL_PARAM_construct_end(),
    };
    // Allocated at its final size, since OpenSSL fills exactly out.size() bytes; if the derivation
    // fails, the buffer is wiped during unwinding.
    SecureBytes out(length);
    if (EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1)
        throw CryptoFailure("PBKDF2 failed");
    return out;
}

} // namespace orrindel
