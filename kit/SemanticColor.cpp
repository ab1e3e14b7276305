/*
 * Derives each neutral colour from the given palette on every call, so nothing is stored and a
 * palette change shows at the next paint. Text levels, fills and separators are the window text
 * colour at falling opacity, with dark palettes given slightly more for the fill and the
 * separator.
 */
#include "kit/SemanticColor.h"

#include "kit/DynamicColor.h"
#include "kit/KitColor.h"

namespace orrindel::kit::SemanticColor {
namespace {

QColor foreground(const QPalette& palette, double opacity) {
    return withOpacity(palette.color(QPalette::WindowText), opacity);
}

} // namespace

QColor primary(const QPalette& palette) {
    return palette.color(QPalette::WindowText);
}

QColor secondary(const QPalette& palette) {
    return foreground(palette, 0.6);
}

QColor tertiary(const QPalette& palette) {
    return foreground(palette, 0.35);
}

QColor quaternaryFill(const QPalette& palette) {
    return foreground(palette, isDark(palette) ? 0.12 : 0.08);
}

QColor separator(const QPalette& palette) {
    return foreground(palette, isDark(palette) ? 0.2 : 0.15);
}

QColor controlBackground(const QPalette& palette) {
    return palette.color(QPalette::Base);
}

QColor material(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    // lighter() takes a percentage of the brightness: a dark window of value 40 becomes 46 at 115,
    // while a black one stays black.
    return withOpacity(isDark(palette) ? window.lighter(115) : window.lighter(104), 0.92);
}

} // namespace orrindel::kit::SemanticColor
