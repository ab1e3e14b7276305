/*
 * Looks up the bundled icon images by resource path and tells which appearance a widget paints in.
 */
#include "app/common/AppIconArt.h"

#include "kit/DynamicColor.h"

#include <QFile>
#include <QWidget>

namespace orrindel {

QIcon bundledImage(const QString& name) {
    QString path = QStringLiteral(":/appicon/%1.svg").arg(name);
    // Tested first, so that callers such as drawDesign can skip a missing design by isNull.
    if (!QFile::exists(path))
        return {};
    return QIcon(path);
}

QIcon applicationOwnIcon() {
    return QIcon(QStringLiteral(":/appicon/Orrindel.svg"));
}

bool paintsDark(const QWidget* widget) {
    return kit::isDark(widget->palette());
}

} // namespace orrindel
