#pragma once

#include "core/backup/SecureBytes.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace orrindel {

// PBKDF2 with HMAC-SHA256 (RFC 8018), any password and salt bytes, any output length.
// Throws CryptoFailure.
SecureBytes pbkdf2HmacSha256(std::span<const std::uint8_t> password,
                             std::span<const std::uint8_t> salt, std::uint32_t iterations,
                             std::size_t length);

} // namespace orrindel
