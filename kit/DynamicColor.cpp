/*
 * Converts between packed RGB numbers and QColor, and picks a colour's light or dark variant.
 */
#include "kit/DynamicColor.h"

#include <algorithm>
#include <cmath>

namespace orrindel::kit {

bool isDark(const QPalette& palette) {
    // Lightness runs from 0 to 255, so 127 counts as dark and 128 as light.
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

QColor colorFromHex(std::uint32_t hex) {
    return QColor::fromRgb((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
}

std::uint32_t hexRGB(const QColor& color) {
    if (!color.isValid())
        return 0;
    const QColor rgb = color.toRgb();
    auto channel = [](float value) {
        // Clamping keeps a channel within its eight bits; 0.5 becomes 127.5 and rounds to 128.
        return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    };
    return channel(rgb.redF()) << 16 | channel(rgb.greenF()) << 8 | channel(rgb.blueF());
}

QColor DynamicColor::resolve(bool darkAppearance) const {
    return colorFromHex(darkAppearance ? dark : light);
}

} // namespace orrindel::kit
