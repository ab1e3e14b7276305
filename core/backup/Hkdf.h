#pragma once

#include "core/backup/SecureBytes.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace orrindel::hkdf {

// HKDF-SHA256 (RFC 5869) in its two halves, as HPKE uses them. Throw CryptoFailure.
inline constexpr std::size_t hashLength = 32;
SecureBytes extract(std::span<const std::uint8_t> salt, std::span<const std::uint8_t> ikm);
SecureBytes expand(std::span<const std::uint8_t> prk, std::span<const std::uint8_t> info,
                   std::size_t length);

} // namespace orrindel::hkdf
