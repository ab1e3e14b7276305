#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace orrindel {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::span<const std::uint8_t> data);
// Lower-case hexadecimal, two characters a byte, no separator: 64 characters.
std::string sha256HexString(const Sha256Digest& digest);

} // namespace orrindel
