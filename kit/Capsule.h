#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

// The capsule shared by chips and badges: one line of caption text, 8 pixels of padding left and
// right and 2 above and below, on a filled capsule.
namespace orrindel::kit::Capsule {

inline constexpr int kRemoveSymbolSize = 10;
// The remove button around its symbol: large enough to hit.
inline constexpr int kRemoveButtonSize = 16;

// The caption font made from `base`, optionally at medium weight.
QFont captionFont(const QFont& base, bool medium = false);

// The ideal size of a capsule holding `text` (and a remove symbol after it when `removable`).
QSize idealSize(const QFont& caption, const QString& text, bool removable);

void paint(QPainter& painter, const QRectF& rect, const QFont& caption, const QString& text,
           const QColor& fill, const QColor& foreground);

} // namespace orrindel::kit::Capsule
