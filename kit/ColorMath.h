#pragma once

#include <cstdint>

// Contrast arithmetic on 0xRRGGBB colours: relative luminance and contrast ratio as in WCAG 2.
namespace orrindel::kit::ColorMath {

double relativeLuminance(std::uint32_t hex);
double contrastRatio(std::uint32_t a, std::uint32_t b);

// Each channel round(a * x + b * (1 - x)), halves away from zero.
std::uint32_t mixColor(std::uint32_t a, std::uint32_t b, double x);

// `hex` as it is when its contrast against the background (#FFFFFF light, #1E1E1E dark) is at
// least 4.5; otherwise mixed toward black (light) or white (dark) in steps of 0.05 until it is.
std::uint32_t legibleAccent(std::uint32_t hex, bool dark);

// White on the fill when it contrasts at least 3 to 1 with it, else near-black #1D1D1F.
std::uint32_t onFill(std::uint32_t fill);

// The pale variant of a fill in light appearance; the fill itself in dark appearance.
std::uint32_t wash(std::uint32_t fill, bool dark);

} // namespace orrindel::kit::ColorMath
