#pragma once

#include <QString>

#include <array>
#include <optional>

namespace orrindel {

// The application icon's designs, stored under "appIcon" by their names, in the picker's order.
enum class AppIcon { starlight, sapphire, tide, bloom, ember, graphite };

inline constexpr std::array<AppIcon, 6> allAppIcons = {AppIcon::starlight, AppIcon::sapphire,
                                                       AppIcon::tide,      AppIcon::bloom,
                                                       AppIcon::ember,     AppIcon::graphite};

// The settings key of the chosen design and the design used when nothing valid is stored.
inline constexpr const char* appIconKey = "appIcon";
inline constexpr AppIcon defaultAppIcon = AppIcon::starlight;

QString rawValue(AppIcon icon);
// Exactly a design's name gives it; anything else (a newer version's design) gives none.
std::optional<AppIcon> appIconFromRaw(const QString& text);
// The stored text's design, or the default.
AppIcon appIconOrDefault(const std::optional<QString>& stored);
// The name with a capital first letter, as the picker's help text says it.
QString displayName(AppIcon icon);

// The image of a design in one appearance: "DockIcon-<design>-<dark|light>".
QString imageName(AppIcon icon, bool dark);
// The image the window icon takes for a stored choice; none for the default design or for text
// that names no design, which both show the application's own icon.
std::optional<QString> dockImageName(const std::optional<QString>& stored, bool dark);

} // namespace orrindel
