/*
 * Works out which colours can be read on which, on packed RGB integers. Channels are made linear
 * and weighted into a luminance, two luminances give a contrast ratio, and the choosing functions
 * compare that ratio with a threshold. Nothing is stored, so equal arguments give equal answers.
 */
#include "kit/ColorMath.h"

#include <algorithm>
#include <cmath>

namespace orrindel::kit::ColorMath {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kDarkBackground = 0x1E1E1E;
constexpr std::uint32_t kNearBlack = 0x1D1D1F;
constexpr double kLegible = 4.5;

double linear(std::uint32_t channel) {
    const double s = channel / 255.0;
    // Channel values up to 10 take the straight part, 11 and above the power curve.
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

std::uint32_t channel(std::uint32_t hex, int shift) {
    return (hex >> shift) & 0xFF;
}

} // namespace

double relativeLuminance(std::uint32_t hex) {
    return 0.2126 * linear(channel(hex, 16)) + 0.7152 * linear(channel(hex, 8)) +
           0.0722 * linear(channel(hex, 0));
}

double contrastRatio(std::uint32_t a, std::uint32_t b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Sorting the two makes the argument order irrelevant. The result runs from 1 for equal
    // colours to 21 for black on white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::uint32_t mixColor(std::uint32_t a, std::uint32_t b, double x) {
    std::uint32_t result = 0;
    for (int shift : {16, 8, 0}) {
        // `x` is the share of `a`: white over black at 0.05 gives 12.75 per channel, rounded to
        // 13.
        const double value = channel(a, shift) * x + channel(b, shift) * (1.0 - x);
        result |= static_cast<std::uint32_t>(std::clamp<long>(std::lround(value), 0, 255)) << shift;
    }
    return result;
}

std::uint32_t legibleAccent(std::uint32_t hex, bool dark) {
    const std::uint32_t background = dark ? kDarkBackground : kWhite;
    const std::uint32_t target = dark ? kWhite : kBlack;
    if (contrastRatio(hex, background) >= kLegible)
        return hex;
    // Whole steps of 0.05, counted so twenty of them reach exactly 1.
    std::uint32_t mixed = hex;
    for (int step = 1; step <= 20; ++step) {
        // Mixes from `hex`, not from the last mix, so the steps don't compound. Step 20 is the
        // target itself, which passes on either background, so the result is legible whatever the
        // input.
        mixed = mixColor(target, hex, step * 0.05);
        if (contrastRatio(mixed, background) >= kLegible)
            break;
    }
    return mixed;
}

std::uint32_t onFill(std::uint32_t fill) {
    return contrastRatio(kWhite, fill) >= 3.0 ? kWhite : kNearBlack;
}

std::uint32_t wash(std::uint32_t fill, bool dark) {
    return dark ? fill : legibleAccent(fill, true);
}

} // namespace orrindel::kit::ColorMath
