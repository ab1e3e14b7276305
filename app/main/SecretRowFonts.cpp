/*
 * Derives a row's fonts and line heights from the list's font, and lets whoever keeps the result
 * find out when it is out of date.
 */
#include "app/main/SecretRowFonts.h"

#include "kit/ChipLineLayout.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace orrindel {

namespace {

QFont fixedFont() {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

} // namespace

SecretRowFonts SecretRowFonts::madeFrom(const QFont& base) {
    SecretRowFonts fonts;
    fonts.base = base;
    fonts.fixed = fixedFont();
    fonts.name = fonts.fixed;
    fonts.name.setPointSizeF(base.pointSizeF());
    fonts.caption = base;
    // A list font of 10 points gives a caption of 8.5.
    fonts.caption.setPointSizeF(base.pointSizeF() * 0.85);
    fonts.nameHeight = QFontMetrics(fonts.name).height();
    fonts.captionHeight = QFontMetrics(fonts.caption).height() + 2;
    fonts.tagLineHeight = kit::ChipLineLayout::height(base);
    return fonts;
}

bool SecretRowFonts::follow(const QFont& font) const {
    // The system's fixed-pitch font can change while the list's font stays the same, so both are
    // compared.
    return font == base && fixedFont() == fixed;
}

} // namespace orrindel
