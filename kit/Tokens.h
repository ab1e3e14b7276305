#pragma once

#include <algorithm>

class QLayout;
class QWidget;

// The kit's spacing scale, corner radii and layout sizes, in device-independent pixels.
namespace orrindel::kit {

namespace Space {
inline constexpr double xxs = 2;
inline constexpr double xs = 4;
inline constexpr double s = 8;
inline constexpr double m = 12;
inline constexpr double l = 16;
inline constexpr double xl = 20;
inline constexpr double xxl = 32;
} // namespace Space

namespace Radius {
inline constexpr double small = 4;
inline constexpr double control = 7;
inline constexpr double card = 10;
inline constexpr double panel = 16;

// The radius of a shape drawn `inset` inside a shape of radius `outer`, never below `small`.
inline constexpr double nested(double outer, double inset) {
    return std::max(outer - inset, small);
}
} // namespace Radius

namespace Layout {
inline constexpr double size2 = 2;
inline constexpr double size4 = 4;
inline constexpr double size8 = 8;
inline constexpr double size12 = 12;
inline constexpr double size16 = 16;
inline constexpr double size20 = 20;
inline constexpr double size32 = 32;
inline constexpr double size36 = 36;
} // namespace Layout

// Rounds a token to whole pixels for layouts and margins.
inline constexpr int px(double value) {
    return static_cast<int>(value + 0.5);
}

// Margins of 20 (standard) or 16 (compact) on every edge.
void standardPadding(QLayout* layout);
void compactPadding(QLayout* layout);

} // namespace orrindel::kit
