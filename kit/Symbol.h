#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

// Symbols by the design's names ("doc.on.doc", "checkmark", ...): the desktop's icon theme by
// freedesktop name where one fits, else the kit's own SVG of that name. Symbols are drawn as
// silhouettes in one colour, like text.
namespace orrindel::kit {

QIcon symbolIcon(const QString& name);

// The symbol `name` at `size` device-independent pixels, in `color`.
QPixmap symbolPixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio);

// A copy of `pixmap` with every visible pixel in `color`, keeping its alpha.
QPixmap tinted(QPixmap pixmap, const QColor& color);

// Loads the SVG icon engine and reads one of the kit's symbols, without drawing it or asking the
// icon theme, so that the first symbol the main thread makes finds the engine loaded. Safe on a
// thread of its own while the main thread builds windows.
void loadSymbolEngine();

class SymbolPixmaps;

// Draws the symbol centred in `rect`; with `drawn`, a pixmap it drew before where it can.
void drawSymbol(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color,
                SymbolPixmaps* drawn = nullptr);

} // namespace orrindel::kit
