#pragma once

#include "core/backup/BackupCrypto.h"

#include <cstdint>
#include <random>
#include <span>

namespace orrindel::testing {

// The lowest accepted round count keeps derivations in tests fast.
inline constexpr std::uint32_t testRounds = BackupCrypto::minRounds;

// A repeatable stand-in for the system's generator.
inline RandomSource seededRandom(std::uint32_t seed) {
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine](std::span<std::uint8_t> out) {
        for (auto& b : out)
            b = static_cast<std::uint8_t>((*engine)());
    };
}

inline BackupCrypto::Options seededOptions(std::uint32_t seed) {
    BackupCrypto::Options options;
    options.random = seededRandom(seed);
    return options;
}

} // namespace orrindel::testing
