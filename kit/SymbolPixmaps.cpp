#include "kit/SymbolPixmaps.h"

#include "kit/Symbol.h"

#include <QIcon>

namespace orrindel::kit {

namespace {

// Far more than a list shows at once; past it the old ones go rather than grow without end.
constexpr qsizetype kMostKept = 64;

} // namespace

QPixmap SymbolPixmaps::pixmap(const QString& name, int size, const QColor& color,
                              qreal devicePixelRatio) {
    const QString key = name + QLatin1Char(' ') + QString::number(size) + QLatin1Char(' ') +
                        QString::number(quint64(color.rgba64()), 16) + QLatin1Char(' ') +
                        QString::number(devicePixelRatio, 'g', 17) + QLatin1Char(' ') +
                        QIcon::themeName();
    if (const auto found = drawn_.constFind(key); found != drawn_.constEnd())
        return found.value();
    if (drawn_.size() >= kMostKept)
        drawn_.clear();
    const QPixmap drawn = symbolPixmap(name, size, color, devicePixelRatio);
    drawn_.insert(key, drawn);
    return drawn;
}

} // namespace orrindel::kit
