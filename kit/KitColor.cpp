/*
 * Turns a colour rule into a concrete colour for one widget: appearanceOf reads the palettes, and
 * resolve takes the fixed pair's colour or works one out from the accent.
 */
#include "kit/KitColor.h"

#include "kit/ColorMath.h"

#include <QApplication>
#include <QWidget>

namespace orrindel::kit {

Appearance appearanceOf(const QWidget* widget) {
    const QPalette own = widget ? widget->palette() : QApplication::palette();
    // The accent is read from this palette's active group, so it doesn't change when the window
    // loses the focus.
    const QPalette desktop = widget ? QApplication::palette(widget) : QApplication::palette();
    return Appearance{
        .dark = isDark(own),
        .systemAccent = hexRGB(desktop.color(QPalette::Active, QPalette::Highlight)),
    };
}

QColor KitColor::resolve(const Appearance& appearance) const {
    const std::uint32_t accent = appearance.systemAccent;
    switch (rule_) {
    case Rule::pair:
        return pair_.resolve(appearance.dark);
    case Rule::systemAccent:
        return colorFromHex(accent);
    case Rule::legibleSystemAccent:
        return colorFromHex(ColorMath::legibleAccent(accent, appearance.dark));
    case Rule::onFillSystemAccent:
        return colorFromHex(ColorMath::onFill(accent));
    case Rule::washSystemAccent:
        return colorFromHex(ColorMath::wash(accent, appearance.dark));
    }
    return colorFromHex(accent);
}

QColor withOpacity(QColor color, double opacity) {
    // Scales the alpha the colour already has: 0.5 at an opacity of 0.1 becomes 0.05.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

} // namespace orrindel::kit
