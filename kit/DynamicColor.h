#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>

class QWidget;

namespace orrindel::kit {

// A palette is dark when its window colour is dark; light and dark variants of every kit colour
// are chosen by this when a widget paints, so a window follows a switch without being rebuilt.
bool isDark(const QPalette& palette);

// An opaque sRGB colour from 0xRRGGBB.
QColor colorFromHex(std::uint32_t hex);

// The colour's 0xRRGGBB in sRGB, channels rounded to nearest; an invalid colour gives 0 (black).
std::uint32_t hexRGB(const QColor& color);

// A colour with a light and a dark variant, resolved each time it is drawn.
struct DynamicColor {
    std::uint32_t light = 0;
    std::uint32_t dark = 0;

    QColor resolve(bool darkAppearance) const;
    QColor resolve(const QPalette& palette) const { return resolve(isDark(palette)); }

    bool operator==(const DynamicColor&) const = default;
};

} // namespace orrindel::kit
