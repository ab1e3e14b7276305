/*
 * Turns a design name into an icon, then into a pixmap in one colour, and draws it. symbolIcon()
 * picks the source, symbolPixmap() renders it in device pixels and recolours it through tinted(),
 * and drawSymbol() centres the result, taking it from the given SymbolPixmaps if there is one.
 */
#include "kit/Symbol.h"

#include "kit/SymbolPixmaps.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orrindel::kit {
namespace {

// The freedesktop names that draw each of the design's symbols; the symbolic variants are
// single-colour, which suits tinting.
const std::pair<const char*, const char*> kThemeNames[] = {
    {"doc.on.doc", "edit-copy"},
    {"doc", "text-x-generic"},
    {"checkmark", "object-select"},
    {"xmark", "window-close"},
    {"info.circle.fill", "help-about"},
    {"exclamationmark.triangle.fill", "dialog-warning"},
    {"xmark.octagon.fill", "dialog-error"},
    {"magnifyingglass", "edit-find"},
    {"trash", "user-trash"},
    {"plus", "list-add"},
    {"folder", "folder"},
    {"gearshape", "preferences-system"},
    {"clock.arrow.circlepath", "document-open-recent"},
    {"externaldrive", "drive-harddisk"},
    {"key", "dialog-password"},
    {"lock", "changes-prevent"},
    {"tray", "mail-inbox"},
    {"person.2", "system-users"},
    {"folder.badge.plus", "folder-new"},
    {"doc", "text-x-generic"},
};

QString themeNameFor(const QString& name) {
    for (const auto& [design, freedesktop] : kThemeNames) {
        if (name == QLatin1String(design))
            return QString::fromLatin1(freedesktop);
    }
    // A name with no entry is tried in the theme as it stands.
    return name;
}

} // namespace

QIcon symbolIcon(const QString& name) {
    const QString themeName = themeNameFor(name);
    // The symbolic variant is tried before the plain one, and each is checked first because
    // fromTheme() gives a null icon for a name the theme lacks.
    for (const QString& candidate : {themeName + QStringLiteral("-symbolic"), themeName}) {
        if (QIcon::hasThemeIcon(candidate))
            return QIcon::fromTheme(candidate);
    }
    // The kit's own files go by the design name, not the theme name; a name found nowhere shows
    // the question mark.
    const QString own = QStringLiteral(":/kit/icons/%1.svg").arg(name);
    if (QFile::exists(own))
        return QIcon(own);
    return QIcon(QStringLiteral(":/kit/icons/questionmark.svg"));
}

QPixmap symbolPixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    // Rounded up to whole device pixels, and at least 1: size 15 at ratio 1.5 is 22.5, so 23.
    const int device = std::max(1, static_cast<int>(std::ceil(size * devicePixelRatio)));
    QPixmap pixmap = symbolIcon(name).pixmap(QSize(device, device));
    if (pixmap.isNull())
        return pixmap;
    // An icon can return a pixmap of another size than asked for; scaling keeps its proportions,
    // so one side may stay shorter.
    if (pixmap.size() != QSize(device, device))
        pixmap = pixmap.scaled(device, device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pixmap = tinted(std::move(pixmap), color);
    // Until here the sizes are in device pixels; with the ratio set, 30 of them at ratio 2 draw as
    // 15.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QPixmap tinted(QPixmap pixmap, const QColor& color) {
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    // SourceIn multiplies the fill by the alpha already there: under an opaque colour a pixel of
    // alpha 128 keeps 128, and a clear one stays clear.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    // Ended before the return, which moves the pixmap out while the painter would still be active
    // on it.
    painter.end();
    return pixmap;
}

void loadSymbolEngine() {
    QIcon(QStringLiteral(":/kit/icons/questionmark.svg")).isNull();
}

void drawSymbol(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color,
                SymbolPixmaps* drawn) {
    // Rounded down so the square stays inside the rectangle: 20 by 15.5 gives 15, placed at 2.5
    // and 0.25 from its top left.
    const int size = static_cast<int>(std::floor(std::min(rect.width(), rect.height())));
    if (size <= 0)
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap =
        drawn ? drawn->pixmap(name, size, color, ratio) : symbolPixmap(name, size, color, ratio);
    const QPointF topLeft(rect.center().x() - size / 2.0, rect.center().y() - size / 2.0);
    painter.drawPixmap(topLeft, pixmap);
}

} // namespace orrindel::kit
