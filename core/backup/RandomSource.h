#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace orrindel {

// Fills the buffer with unpredictable bytes or throws CryptoFailure. Injected so tests can fix
// salts and ephemeral keys.
using RandomSource = std::function<void(std::span<std::uint8_t>)>;

// The operating system's secure generator through OpenSSL.
RandomSource systemRandom();

} // namespace orrindel
