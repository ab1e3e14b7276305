#pragma once

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QString>

namespace orrindel::kit {

// Symbols drawn once and shown again: a list paints the same few on every row, and drawing one
// renders its SVG. Kept by name, size, colour, pixel ratio and icon theme, so that a change of
// any of them (a theme, an accent, a screen) draws the symbol afresh.
class SymbolPixmaps {
  public:
    // What symbolPixmap() gives for these.
    QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio);

  private:
    QHash<QString, QPixmap> drawn_;
};

} // namespace orrindel::kit
