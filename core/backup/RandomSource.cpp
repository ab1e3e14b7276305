/*
 * Supplies a random source backed by OpenSSL's private generator, which fills the whole buffer or
 * throws.
 */
#include "core/backup/RandomSource.h"

#include "core/backup/CryptoFailure.h"

#include <openssl/rand.h>

#include <climits>

namespace orrindel {

RandomSource systemRandom() {
    return [](std::span<std::uint8_t> out) {
        while (!out.empty()) {
            // RAND_priv_bytes takes an int count, so larger buffers are filled in pieces.
            const std::size_t n = std::min<std::size_t>(out.size(), INT_MAX);
            if (RAND_priv_bytes(out.data(), static_cast<int>(n)) != 1)
                throw CryptoFailure("random bytes unavailable");
            out = out.subspan(n);
        }
    };
}

} // namespace orrindel
