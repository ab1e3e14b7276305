#pragma once

#include <QColor>
#include <QPalette>

// The desktop's neutral colours, from the palette a widget paints with: text at a few levels of
// strength, the faintest fill, hairlines, control and bar backgrounds.
namespace orrindel::kit::SemanticColor {

QColor primary(const QPalette& palette);
QColor secondary(const QPalette& palette);
QColor tertiary(const QPalette& palette);
// The fourth and faintest level of the foreground: backgrounds of unselected chips.
QColor quaternaryFill(const QPalette& palette);
QColor separator(const QPalette& palette);
QColor controlBackground(const QPalette& palette);
// A backdrop that lets a little of what lies under it through (bars, panels, glass fallbacks).
QColor material(const QPalette& palette);

} // namespace orrindel::kit::SemanticColor
