/*
 * Turns icon designs into text and back, for the stored setting and for image names. rawValue
 * holds the one table of spellings: parsing searches it, and the display and image names are built
 * from it.
 */
#include "app/model/AppIcon.h"

namespace orrindel {

// These spellings are what stored choices are matched against, so changing one makes earlier
// choices fall back to the default.
QString rawValue(AppIcon icon) {
    switch (icon) {
    case AppIcon::starlight:
        return QStringLiteral("starlight");
    case AppIcon::sapphire:
        return QStringLiteral("sapphire");
    case AppIcon::tide:
        return QStringLiteral("tide");
    case AppIcon::bloom:
        return QStringLiteral("bloom");
    case AppIcon::ember:
        return QStringLiteral("ember");
    case AppIcon::graphite:
        return QStringLiteral("graphite");
    }
    return {};
}

std::optional<AppIcon> appIconFromRaw(const QString& text) {
    for (AppIcon icon : allAppIcons)
        if (text == rawValue(icon))
            return icon;
    return std::nullopt;
}

AppIcon appIconOrDefault(const std::optional<QString>& stored) {
    if (!stored)
        return defaultAppIcon;
    return appIconFromRaw(*stored).value_or(defaultAppIcon);
}

// Needs rawValue to give non-empty text, because name[0] must exist.
QString displayName(AppIcon icon) {
    QString name = rawValue(icon);
    name[0] = name[0].toUpper();
    return name;
}

QString imageName(AppIcon icon, bool dark) {
    return QStringLiteral("DockIcon-%1-%2")
        .arg(rawValue(icon), dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

// A stored "tide" with dark set gives "DockIcon-tide-dark"; "Tide" matches no design, as case
// counts, and gives none.
std::optional<QString> dockImageName(const std::optional<QString>& stored, bool dark) {
    if (!stored)
        return std::nullopt;
    auto icon = appIconFromRaw(*stored);
    if (!icon || *icon == AppIcon::starlight)
        return std::nullopt;
    return imageName(*icon, dark);
}

} // namespace orrindel
