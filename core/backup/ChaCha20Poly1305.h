#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orrindel::chacha20poly1305 {

inline constexpr std::size_t keyLength = 32;
inline constexpr std::size_t nonceLength = 12;
inline constexpr std::size_t tagLength = 16;

// RFC 8439 AEAD. `out` of seal holds plaintext.size() + tagLength bytes (ciphertext, then tag);
// it may not overlap the input. Throws CryptoFailure.
void seal(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce,
          std::span<const std::uint8_t> aad, std::span<const std::uint8_t> plaintext,
          std::span<std::uint8_t> out);
// `out` holds ciphertext.size() - tagLength bytes. False when the tag does not verify; `out` is
// then wiped. Throws CryptoFailure on misuse.
bool open(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce,
          std::span<const std::uint8_t> aad, std::span<const std::uint8_t> ciphertext,
          std::span<std::uint8_t> out);

} // namespace orrindel::chacha20poly1305
