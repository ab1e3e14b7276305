/*
 * Hashes bytes with OpenSSL's one-shot digest call and spells digests as text. A failed hash
 * throws, so a zeroed digest is never returned as a result.
 */
#include "core/platform/Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace orrindel {

Sha256Digest sha256(std::span<const std::uint8_t> data) {
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return digest;
}

std::string sha256HexString(const Sha256Digest& digest) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (auto byte : digest) {
        // The high half comes first: 0xa7 gives "a7".
        text.push_back(hex[byte >> 4]);
        text.push_back(hex[byte & 0x0f]);
    }
    return text;
}

} // namespace orrindel
